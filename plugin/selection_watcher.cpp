// The selection watcher: the host calls it after every selection change.
#include "plugin/selection_watcher.h"

#include <cstdio>

#include "host/host.h"
#include "layers/layer_table.h"
#include "plugin/command_scope.h"
#include "plugin/refresh.h"
#include "plugin/selection_callback.h"

namespace {

void on_selection_changed();
SelectionCallback watcher(on_selection_changed);

// The world's number of children at the watcher's last look; never reset, so that after an
// unregister and a new register the comparison is with the last count seen while registered.
int last_child_count = 0;

void on_selection_changed() {
    if (!watcher.on())
        return;
    const int count = ac_object_get_num_children(ac_get_world());
    const bool changed = count != last_child_count;
    last_child_count = count;
    if (command_running()) {
        // A command is walking the table: nothing may change under it.
        if (changed)
            when_command_ends(refresh_layers);
        return;
    }
    // A change of scene is reported as a change of selection: the moment to let go of the
    // members of a scene that is gone, before any of its handles is given to a new object.
    if (LayerTable *table = existing_instance())
        table->forget_replaced_scene();
    if (!changed)
        return;
    const CommandScope scope;
    refresh_layers();
}

}  // namespace

void register_watcher() {
    if (watcher.on())
        return;
    std::printf("Registering layer select-change callback\n");
    watcher.set(true);
}

void unregister_watcher() {
    if (!watcher.on())
        return;
    watcher.set(false);
    std::printf("Unregistering layer select-change callback\n");
}

bool watcher_is_registered() {
    return watcher.on();
}
