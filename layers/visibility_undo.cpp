// Showing and hiding a layer as one undoable step.
#include "layers/visibility_undo.h"

#include "layers/layer_events.h"
#include "layers/object_visibility.h"

LayerVisibilityUndoable::LayerVisibilityUndoable(List *objects_to_change, bool show_them, int layer_shown,
                                                 const LayerTable &table)
    : LayerStep(kSwitchesChanged), objects(list_clone(objects_to_change)), show(show_them),
      switch_changed(true) {
    if (!show)
        keep_selection();
    SwitchState after = table.switch_state();
    after.switches[layer_shown] = show_them ? LayerSwitch::kShown : LayerSwitch::kHidden;
    switch_changed = after.switches[layer_shown] != table.switch_state().switches[layer_shown];
    // A show or a hide ends an isolation: isolating again isolates anew.
    after.isolation = Isolation();
    keep_switches(table, after);
}

LayerVisibilityUndoable::~LayerVisibilityUndoable() {
    list_free(&objects);
}

void LayerVisibilityUndoable::run(bool forward, bool) {
    if (!forward && !switch_changed)
        return;
    // Undone, every object gets the opposite visibility (the record keeps no per-object state),
    // and the selection is left to the snapshot.
    show_objects(objects, forward == show, !forward);
}
