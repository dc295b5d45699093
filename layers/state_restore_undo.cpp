// Restoring a layer state as one undoable step.
#include "layers/state_restore_undo.h"

#include <cstdlib>

#include "layers/layer_events.h"
#include "layers/layer_names.h"

LayerStateRestoreUndoable::LayerStateRestoreUndoable(List *const (&members)[LAYER_COUNT],
                                                     const signed char (&visibility)[LAYER_COUNT],
                                                     RootLineEdit *const (&locks)[LAYER_COUNT],
                                                     const SwitchState &after, const LayerTable &table)
    : members_{}, visibility_{}, locks_{}, generation_(table.generation()), before_(table.switch_state()),
      after_(after), snapshot_(ac_selection_get_snapshot()) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        members_[layer] = members[layer];
        visibility_[layer] = visibility[layer];
        locks_[layer] = locks[layer];
    }
}

LayerStateRestoreUndoable::~LayerStateRestoreUndoable() {
    // The host has no release function for snapshots: they are single malloc blocks.
    std::free(snapshot_);
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        list_free(&members_[layer]);
        delete locks_[layer];
    }
}

bool LayerStateRestoreUndoable::ready() const {
    for (const RootLineEdit *edit : locks_) {
        if (edit != nullptr && !edit->ready())
            return false;
    }
    return snapshot_ != nullptr;
}

void LayerStateRestoreUndoable::apply_visibility(bool forward) const {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (visibility_[layer] == 0)
            continue;
        const bool show = (visibility_[layer] > 0) == forward;
        for (List *item = members_[layer]; item != nullptr; item = item->next) {
            auto *object = static_cast<HostObject *>(item->data);
            object_set_visible(object, show ? 1 : 0);
            if (!show)
                ac_unselect_object(object);
        }
    }
}

void LayerStateRestoreUndoable::replay_locks(bool forward) const {
    int left = 0;
    bool complete = true;
    for (int at = 0; at < LAYER_COUNT; ++at) {
        // Undone last first, as they were done first first.
        RootLineEdit *edit = locks_[forward ? at : LAYER_COUNT - 1 - at];
        if (edit == nullptr)
            continue;
        const RootLineEdit::Outcome outcome = edit->replay(forward);
        left += outcome == RootLineEdit::Outcome::kLeft ? 1 : 0;
        complete = complete && outcome != RootLineEdit::Outcome::kNoMemory;
    }
    if (left > 0)
        display_message("layer : %d layer locks edited since left as they are", left);
    if (!complete)
        windows_message_dialog("layer : out of memory: not every layer's lock was changed");
}

void LayerStateRestoreUndoable::execute() {
    const StepRun run;
    // The switches first: a selection change below may run the host's callbacks at once.
    restore_switches(generation_, after_);
    replay_locks(true);
    apply_visibility(true);
    // The members of the layers locked now leave the selection.
    if (LayerTable *table = existing_instance()) {
        const char *text = ac_object_get_data(ac_get_world());
        bool locked[LAYER_COUNT] = {};
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            locked[layer] = layer_locked(text, layer);
        table->unselect_members(locked);
    }
    redraw_all();
    display_status();
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed_)
        report_layer_change(kSwitchesChanged | kRootTextChanged);
    performed_ = true;
}

void LayerStateRestoreUndoable::undo() {
    const StepRun run;
    restore_switches(generation_, before_);
    replay_locks(false);
    apply_visibility(false);
    if (snapshot_ != nullptr)
        ac_selection_restore_from_snapshot(snapshot_);
    redraw_all();
    display_status();
    report_layer_change(kSwitchesChanged | kRootTextChanged);
}
