// Isolate, restore and show all as one undoable step each.
#include "layers/switches_undo.h"

#include "layers/layer_events.h"

LayerSwitchesUndoable::LayerSwitchesUndoable(List *const (&members)[LAYER_COUNT], const LayerTable &table,
                                             const SwitchState &after)
    : LayerStep(kSwitchesChanged), members_{}, before_(table.switch_state()), after_(after) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        members_[layer] = members[layer];
    keep_selection();
    keep_switches(table, after);
}

LayerSwitchesUndoable::~LayerSwitchesUndoable() {
    for (List *&members : members_)
        list_free(&members);
}

void LayerSwitchesUndoable::apply(const LayerSwitch (&switches)[LAYER_COUNT]) const {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        const bool hide = switches[layer] == LayerSwitch::kHidden;
        for (List *item = members_[layer]; item != nullptr; item = item->next) {
            auto *object = static_cast<HostObject *>(item->data);
            object_set_visible(object, hide ? 0 : 1);
            if (hide)
                ac_unselect_object(object);
        }
    }
}

void LayerSwitchesUndoable::run(bool forward, bool) {
    if (forward) {
        apply(after_.switches);
        return;
    }
    // Every layer not hidden before is shown: the plug-in cannot tell a layer's visibility before
    // it first showed or hid it.
    LayerSwitch shown_or_hidden[LAYER_COUNT];
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        shown_or_hidden[layer] =
            before_.switches[layer] == LayerSwitch::kHidden ? LayerSwitch::kHidden : LayerSwitch::kShown;
    apply(shown_or_hidden);
}
