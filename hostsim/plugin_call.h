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
class PluginCallScope {
public:
    PluginCallScope();
    ~PluginCallScope();
    PluginCallScope(const PluginCallScope &) = delete;
    PluginCallScope &operator=(const PluginCallScope &) = delete;
};

}  // namespace hostsim
