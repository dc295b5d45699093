// The selection watcher: rebuilds the layers when the number of top-level objects changed.
#include "plugin/selection_watcher.h"

#include <cstdio>

#include "host/host.h"
#include "layers/layer_table.h"

namespace {

bool watcher_registered = false;

// The world's number of children at the watcher's last look; never reset, so that after an
// unregister and a new register the comparison is with the last count seen while registered.
int last_child_count = 0;

// How many script commands are running (a command may run another through Tcl).
int command_depth = 0;
bool refresh_due = false;

void on_selection_changed() {
    if (!watcher_registered)
        return;
    const int count = ac_object_get_num_children(ac_get_world());
    const bool changed = count != last_child_count;
    last_child_count = count;
    if (!changed)
        return;
    if (command_depth > 0) {
        refresh_due = true;
        return;
    }
    refresh_layers();
}

}  // namespace

void register_watcher() {
    if (watcher_registered)
        return;
    std::printf("Registering layer select-change callback\n");
    ac_add_selection_changed_callback(on_selection_changed, 0);
    watcher_registered = true;
}

void unregister_watcher() {
    if (!watcher_registered)
        return;
    ac_remove_selection_changed_callback(on_selection_changed);
    std::printf("Unregistering layer select-change callback\n");
    watcher_registered = false;
}

void update_counts(const LayerTable &table) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        tcl_command(".layer.frm%d.txtobjs%d configure -text %d", layer, layer, table.member_count(layer));
}

void refresh_layers() {
    LayerTable *table = get_instance_for_action();
    if (table == nullptr)
        return;
    table->purge_dead();
    table->rebuild_from_scene(ac_get_world());
    update_counts(*table);
}

CommandScope::CommandScope() {
    ++command_depth;
}

CommandScope::~CommandScope() {
    // The deferred refresh runs inside the scope still, so that nothing it causes nests another.
    if (command_depth == 1 && refresh_due) {
        refresh_due = false;
        refresh_layers();
    }
    --command_depth;
}
