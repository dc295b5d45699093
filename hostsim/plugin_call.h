// Brackets every call from hostsim into the plug-in's code (commands, callbacks, entry points,
// undo records), so the layer that owns the output streams can flush them around it and the
// plug-in's trace lines and the scripts' output come out in the order they happened.
#pragma once

namespace hostsim {

struct PluginCallHooks {
    void (*before)() = nullptr;  // called right before entering the plug-in
    void (*after)() = nullptr;   // called right after it returns
};

// Installs the hooks (null members: nothing is done). Plain function pointers, nothing owned.
void set_plugin_call_hooks(PluginCallHooks hooks);

// Runs the hooks around its own lifetime: make one on the stack around each call into the plug-in.
// While it lives, the plug-in's code is what runs (see running_side).
class PluginCallScope {
public:
    PluginCallScope();
    ~PluginCallScope();
    PluginCallScope(const PluginCallScope &) = delete;
    PluginCallScope &operator=(const PluginCallScope &) = delete;

private:
    int outer_side_;
};

// Whose code runs now, as the innermost PluginCallScope or HostFunctionScope (call_counts.h)
// says. The two nest both ways (a host function may call into the plug-in, which calls host
// functions again), so a test program's allocator can tell the plug-in's own allocations from
// those made inside host functions without any hook in the plug-in.
enum class RunningSide { kNeither, kPlugin, kHost };
RunningSide running_side();

// For HostFunctionScope: makes side the running one and returns the one it replaces.
RunningSide enter_side(RunningSide side);

}  // namespace hostsim
