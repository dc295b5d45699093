// Restoring a layer state as one undoable step.
#include "layers/state_restore_undo.h"

#include "layers/layer_events.h"
#include "layers/layer_locks.h"
#include "layers/messages.h"
#include "layers/object_visibility.h"

LayerStateRestoreUndoable::LayerStateRestoreUndoable(List *const (&members)[LAYER_COUNT],
                                                     const signed char (&visibility)[LAYER_COUNT],
                                                     RootLineEdit *const (&locks)[LAYER_COUNT],
                                                     const SwitchState &after, const LayerTable &table)
    : LayerStep(kSwitchesChanged | kRootTextChanged), members_{}, visibility_{}, switch_changed_{}, locks_{} {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        members_[layer] = members[layer];
        visibility_[layer] = visibility[layer];
        // This is computed before run, against the table's current switches. So it marks the
        // layers whose switch the restore actually changes, and undo touches only those.
        switch_changed_[layer] = after.switches[layer] != table.switch_state().switches[layer];
        locks_[layer] = locks[layer];
    }
    // The selection snapshot is what undo gives back.
    keep_selection();
    keep_switches(table, after);
}

LayerStateRestoreUndoable::~LayerStateRestoreUndoable() {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        list_free(&members_[layer]);
        delete locks_[layer];
    }
}

bool LayerStateRestoreUndoable::ready() const {
    // The record is unusable if any lock edit failed to get its memory, or if the selection
    // snapshot failed.
    for (const RootLineEdit *edit : locks_) {
        if (edit != nullptr && !edit->ready())
            return false;
    }
    return kept_selection();
}

void LayerStateRestoreUndoable::apply_visibility(bool forward) const {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        // Forward, every marked layer is shown (1) or hidden (-1). Backward, only layers whose
        // switch changed are reversed. For example, a layer marked 1 that was already kShown is
        // shown again forward but left alone by undo.
        if (visibility_[layer] == 0 || (!forward && !switch_changed_[layer]))
            continue;
        show_objects(members_[layer], (visibility_[layer] > 0) == forward);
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
        // kLeft counts edits skipped because the line was edited since. Any kNoMemory makes the
        // run incomplete.
        left += outcome == RootLineEdit::Outcome::kLeft ? 1 : 0;
        complete = complete && outcome != RootLineEdit::Outcome::kNoMemory;
    }
    if (left > 0)
        tell("layer : %d layer locks edited since left as they are", left);
    if (!complete)
        warn("layer : out of memory: not every layer's lock was changed");
}

void LayerStateRestoreUndoable::run(bool forward, bool) {
    // Locks are replayed before visibility. Only a forward run removes the members of the layers
    // now locked from the selection; undo relies on the kept selection.
    replay_locks(forward);
    apply_visibility(forward);
    // The members of the layers locked now leave the selection.
    if (forward) {
        if (LayerTable *table = existing_instance())
            keep_locked_out_of_selection(*table);
    }
}
