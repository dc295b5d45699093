// Isolate, restore and show all as one undoable step each.
#include "layers/switches_undo.h"

#include "layers/layer_events.h"
#include "layers/object_visibility.h"

LayerSwitchesUndoable::LayerSwitchesUndoable(List *const (&members)[kSwitchCount], const LayerTable &table,
                                             const SwitchState &after, const bool (&touched)[kSwitchCount])
    : LayerStep(kSwitchesChanged), members_{}, touched_{}, before_(table.switch_state()), after_(after) {
    for (int each = 0; each < kSwitchCount; ++each) {
        members_[each] = members[each];
        touched_[each] = touched[each];
    }
    keep_selection();
    keep_switches(table, after);
}

LayerSwitchesUndoable::~LayerSwitchesUndoable() {
    for (List *&members : members_)
        list_free(&members);
}

void LayerSwitchesUndoable::run(bool forward, bool) {
    for (int each = 0; each < kSwitchCount; ++each) {
        if (forward) {
            if (touched_[each])
                show_objects(members_[each], after_.switches[each] != LayerSwitch::kHidden);
            continue;
        }
        // An undo never makes a view that was not there: a switch the step left as it was keeps
        // its objects as they are. The plug-in cannot tell a layer's visibility before it first
        // showed or hid it: a switch not set before shows them.
        if (touched_[each] && before_.switches[each] != after_.switches[each])
            show_objects(members_[each], before_.switches[each] != LayerSwitch::kHidden);
    }
}
