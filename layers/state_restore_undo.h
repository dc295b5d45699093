// The undo step for restoring a layer state.
#pragma once

#include "host/host.h"
#include "layers/layer_step.h"
#include "layers/layer_table.h"
#include "layers/root_line_edit.h"

// Restores a saved layer state as one step of the host's undo history: the layers it shows and
// hides (as Show and Hide do), their switches, and their locks (each a line of the root's data
// text). Undo hides what it showed and shows what it hid, of the layers whose switch it changed
// (an undo never makes a view that was not there), gives the table of its scene the switch state
// from before, the locks from before, and the selection of the moment the step was made.
class LayerStateRestoreUndoable : public LayerStep {
public:
    // Takes over members (one host list a layer, null for none), shows ([layer] 1) or hides (-1)
    // each layer so marked, and takes over locks (one edit a layer whose lock changes, from new,
    // null for the others). Takes a snapshot of the selection now.
    LayerStateRestoreUndoable(List *const (&members)[LAYER_COUNT],
                              const signed char (&visibility)[LAYER_COUNT],
                              RootLineEdit *const (&locks)[LAYER_COUNT], const SwitchState &after,
                              const LayerTable &table);
    // Frees the lists and the edits.
    ~LayerStateRestoreUndoable() override;
    // False when memory ran out making it: the record must then be deleted, not added.
    bool ready() const;

private:
    void run(bool forward, bool first) override;
    // Shows or hides each marked layer's members: as the step does (forward), or the opposite.
    void apply_visibility(bool forward) const;
    // Does (forward) or undoes every lock edit; says how many were left as edited since.
    void replay_locks(bool forward) const;

    List *members_[LAYER_COUNT];
    signed char visibility_[LAYER_COUNT];
    bool switch_changed_[LAYER_COUNT];  // the undo shows or hides again only these layers
    RootLineEdit *locks_[LAYER_COUNT];
};
