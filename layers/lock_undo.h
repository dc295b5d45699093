// The undo step for locking and unlocking a layer.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "layers/layer_table.h"
#include "layers/root_line_edit.h"

// Locks a layer (its lock line added to the root's data text) or unlocks it (the line removed),
// as one step of the host's undo history. Locking takes the layer's selected members out of the
// selection; its undo brings back the selection of the moment the step was made, and its redo
// takes them out again. Either way the step ends an isolation: its undo gives the table of its
// scene its switch state from before it.
class LayerLockUndoable : public Undoable {
public:
    // Takes over edit (from new). A lock takes a snapshot of the selection now.
    LayerLockUndoable(RootLineEdit *edit, int layer, bool lock, const LayerTable &table);
    // Frees the snapshot (a plain malloc block, as the host hands it out) and the edit.
    ~LayerLockUndoable() override;
    // False when memory ran out making it: the record must then be deleted, not added.
    bool ready() const { return edit_ != nullptr && edit_->ready() && (!lock_ || snapshot_ != nullptr); }
    void execute() override;
    void undo() override;

    LayerLockUndoable(const LayerLockUndoable &) = delete;
    LayerLockUndoable &operator=(const LayerLockUndoable &) = delete;

private:
    void replay(bool forward);

    RootLineEdit *edit_;
    int layer_;
    bool lock_;
    SelectionSnapshot *snapshot_;
    std::uint32_t generation_;  // the table's
    SwitchState before_;
    SwitchState after_;
    bool performed_ = false;  // execute ran once: a later one is the host's redo
};
