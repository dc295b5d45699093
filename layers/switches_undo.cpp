// Isolate, restore and show all as one undoable step each.
#include "layers/switches_undo.h"

#include <cstdlib>

#include "layers/layer_events.h"

LayerSwitchesUndoable::LayerSwitchesUndoable(List *const (&members)[LAYER_COUNT], const SwitchState &before,
                                             const SwitchState &after, std::uint32_t generation)
    : members_{}, before_(before), after_(after), generation_(generation),
      snapshot_(ac_selection_get_snapshot()) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        members_[layer] = members[layer];
}

LayerSwitchesUndoable::~LayerSwitchesUndoable() {
    // The host has no release function for snapshots: they are single malloc blocks.
    std::free(snapshot_);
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

void LayerSwitchesUndoable::execute() {
    const StepRun run;
    // The switches first: a selection change below may run the host's callbacks at once.
    restore_switches(generation_, after_);
    apply(after_.switches);
    redraw_all();
    display_status();
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed_)
        report_layer_change(kSwitchesChanged);
    performed_ = true;
}

void LayerSwitchesUndoable::undo() {
    const StepRun run;
    restore_switches(generation_, before_);
    // Every layer not hidden before is shown: the plug-in cannot tell a layer's visibility before
    // it first showed or hid it.
    LayerSwitch shown_or_hidden[LAYER_COUNT];
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        shown_or_hidden[layer] =
            before_.switches[layer] == LayerSwitch::kHidden ? LayerSwitch::kHidden : LayerSwitch::kShown;
    apply(shown_or_hidden);
    if (snapshot_ != nullptr)
        ac_selection_restore_from_snapshot(snapshot_);
    redraw_all();
    display_status();
    report_layer_change(kSwitchesChanged);
}
