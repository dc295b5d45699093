#include "hostsim/plugin_call.h"

namespace hostsim {

namespace {
PluginCallHooks installed_hooks;
}  // namespace

void set_plugin_call_hooks(PluginCallHooks hooks) { installed_hooks = hooks; }

PluginCallScope::PluginCallScope() {
    if (installed_hooks.before)
        installed_hooks.before();
}

PluginCallScope::~PluginCallScope() {
    if (installed_hooks.after)
        installed_hooks.after();
}

}  // namespace hostsim
