// Showing and hiding a layer as one undoable step.
#include "layers/visibility_undo.h"

#include <cstdlib>

#include "layers/layer_events.h"

LayerVisibilityUndoable::LayerVisibilityUndoable(List *objects_to_change, bool show_them, int layer_shown,
                                                 const LayerTable &table)
    : objects(list_clone(objects_to_change)), snapshot(show_them ? nullptr : ac_selection_get_snapshot()),
      show(show_them), generation(table.generation()), before(table.switch_state()), after(before) {
    after.switches[layer_shown] = show_them ? LayerSwitch::kShown : LayerSwitch::kHidden;
    // A show or a hide ends an isolation: isolating again isolates anew.
    after.isolation = Isolation();
}

LayerVisibilityUndoable::~LayerVisibilityUndoable() {
    // The host has no release function for snapshots: they are single malloc blocks.
    std::free(snapshot);
    list_free(&objects);
}

void LayerVisibilityUndoable::execute() {
    const StepRun run;
    // The switches first: a selection change below may run the host's callbacks at once.
    restore_switches(generation, after);
    for (List *item = objects; item != nullptr; item = item->next) {
        auto *object = static_cast<HostObject *>(item->data);
        object_set_visible(object, show ? 1 : 0);
        if (!show)
            ac_unselect_object(object);
    }
    redraw_all();
    display_status();
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed)
        report_layer_change(kSwitchesChanged);
    performed = true;
}

void LayerVisibilityUndoable::undo() {
    const StepRun run;
    // The switches first: a selection change below may run the host's callbacks at once.
    restore_switches(generation, before);
    // Every object gets the opposite visibility: the record keeps no per-object state.
    for (List *item = objects; item != nullptr; item = item->next)
        object_set_visible(static_cast<HostObject *>(item->data), show ? 0 : 1);
    if (snapshot != nullptr)
        ac_selection_restore_from_snapshot(snapshot);
    redraw_all();
    display_status();
    report_layer_change(kSwitchesChanged);
}
