// Isolate, restore and show all as one undoable step each.
#include "layers/switches_undo.h"

#include "layers/layer_events.h"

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

void LayerSwitchesUndoable::apply(int each, bool show) const {
    for (List *item = members_[each]; item != nullptr; item = item->next) {
        auto *object = static_cast<HostObject *>(item->data);
        object_set_visible(object, show ? 1 : 0);
        if (!show)
            ac_unselect_object(object);
    }
}

void LayerSwitchesUndoable::run(bool forward, bool) {
    for (int each = 0; each < kSwitchCount; ++each) {
        if (forward) {
            if (touched_[each])
                apply(each, after_.switches[each] != LayerSwitch::kHidden);
            continue;
        }
        // An undo never makes a view that was not there: a switch the step left as it was keeps
        // its objects as they are. The plug-in cannot tell a layer's visibility before it first
        // showed or hid it: a switch not set before shows them.
        if (touched_[each] && before_.switches[each] != after_.switches[each])
            apply(each, before_.switches[each] != LayerSwitch::kHidden);
    }
}
