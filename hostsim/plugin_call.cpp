/*
 * Keeps the installed hooks and the running side as process-wide state; each PluginCallScope calls
 * before, marks the plug-in as running, and on destruction restores the outer side, then calls
 * after.
 */
#include "hostsim/plugin_call.h"

namespace hostsim {

namespace {
PluginCallHooks installed_hooks;
RunningSide current_side = RunningSide::kNeither;
}  // namespace

void set_plugin_call_hooks(PluginCallHooks hooks) {
    installed_hooks = hooks;
}

RunningSide running_side() {
    return current_side;
}

RunningSide enter_side(RunningSide side) {
    const RunningSide outer = current_side;
    current_side = side;
    return outer;
}

PluginCallScope::PluginCallScope() {
    if (installed_hooks.before)
        installed_hooks.before();
    outer_side_ = static_cast<int>(enter_side(RunningSide::kPlugin));
}

PluginCallScope::~PluginCallScope() {
    // Restoring the saved side, not kNeither, lets nested scopes unwind in order.
    enter_side(static_cast<RunningSide>(outer_side_));
    if (installed_hooks.after)
        installed_hooks.after();
}

}  // namespace hostsim
