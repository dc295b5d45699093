// Isolate, restore and show all as one undoable step each.
#include "layers/switches_undo.h"

#include <cstdlib>

#include "layers/layer_events.h"

LayerSwitchesUndoable::LayerSwitchesUndoable(List *const (&members)[LAYER_COUNT],
                                             const LayerSwitch (&before)[LAYER_COUNT],
                                             const LayerSwitch (&after)[LAYER_COUNT],
                                             const Isolation &isolation_before,
                                             const Isolation &isolation_after)
    : members_{}, before_{}, after_{}, isolation_before_(isolation_before), isolation_after_(isolation_after),
      snapshot_(ac_selection_get_snapshot()) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        members_[layer] = members[layer];
        before_[layer] = before[layer];
        after_[layer] = after[layer];
    }
}

LayerSwitchesUndoable::~LayerSwitchesUndoable() {
    // The host has no release function for snapshots: they are single malloc blocks.
    std::free(snapshot_);
    for (List *&members : members_)
        list_free(&members);
}

void LayerSwitchesUndoable::apply(const LayerSwitch (&switches)[LAYER_COUNT],
                                  const Isolation &isolation) const {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        const bool hide = switches[layer] == LayerSwitch::kHidden;
        for (List *item = members_[layer]; item != nullptr; item = item->next) {
            auto *object = static_cast<HostObject *>(item->data);
            object_set_visible(object, hide ? 0 : 1);
            if (hide)
                ac_unselect_object(object);
        }
    }
    // A table made since the step starts with its switches unset: only an existing one is told.
    LayerTable *table = existing_instance();
    if (table == nullptr)
        return;
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        table->set_layer_switch(layer, switches[layer]);
    table->set_isolation(isolation);
}

void LayerSwitchesUndoable::execute() {
    apply(after_, isolation_after_);
    redraw_all();
    display_status();
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed_)
        report_layer_change(kSwitchesChanged);
    performed_ = true;
}

void LayerSwitchesUndoable::undo() {
    // Every layer not hidden before is shown: the plug-in cannot tell a layer's visibility before
    // it first showed or hid it.
    LayerSwitch shown_or_hidden[LAYER_COUNT];
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        shown_or_hidden[layer] =
            before_[layer] == LayerSwitch::kHidden ? LayerSwitch::kHidden : LayerSwitch::kShown;
    apply(shown_or_hidden, isolation_before_);
    // The switches themselves go back to what they were, unset ones included.
    if (LayerTable *table = existing_instance()) {
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            table->set_layer_switch(layer, before_[layer]);
    }
    if (snapshot_ != nullptr)
        ac_selection_restore_from_snapshot(snapshot_);
    redraw_all();
    display_status();
    report_layer_change(kSwitchesChanged);
}
