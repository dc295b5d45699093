// The undo steps that change lines of the root's data text: naming a layer, locking or unlocking
// it, saving or deleting a layer state.
#pragma once

#include "host/host.h"
#include "layers/layer_step.h"
#include "layers/root_line_edit.h"

// One RootLineEdit as one step of the host's undo history. When the line was edited since, the
// status line says so (left_message). After every run the locks of then are kept (layer_locks.h):
// a lock's step takes the layer's selected members out of the selection, and so does the undo
// of an unlock.
class RootLineUndoable : public LayerStep {
public:
    // Takes over edit (from new); left_message is copied.
    RootLineUndoable(RootLineEdit *edit, const char *left_message);
    ~RootLineUndoable() override;
    // False when memory ran out making it: the record must then be deleted, not added.
    bool ready() const { return edit_ != nullptr && edit_->ready() && left_message_ != nullptr; }

    // A lock's or an unlock's step: it ends an isolation (its undo gives table's switches back).
    // A lock's undo also gives back the selection of now (locking took the layer's members out of
    // it). False when the snapshot could not be taken.
    bool ends_isolation(const LayerTable &table, bool locking);

private:
    void run(bool forward, bool first) override;

    RootLineEdit *edit_;
    char *left_message_;  // from malloc
};

// Hands the step named step to the host as a RootLineUndoable of edit (from new, or null when
// memory ran out; taken over either way), which the host performs at once; when it cannot be
// made, shows out_of_memory instead. lock_table: for a lock's or an unlock's step, the table whose
// isolation it ends; null for the others. locking: the step locks.
void add_root_line_step(const char *step, RootLineEdit *edit, const char *left_message,
                        const char *out_of_memory, const LayerTable *lock_table = nullptr,
                        bool locking = false);
