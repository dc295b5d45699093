// The undo step for showing or hiding a layer.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "layers/layer_table.h"

// Shows or hides a fixed list of objects as one step of the host's undo history. The record
// works on its own copy of the list, so later changes of the layer do not change the step. It
// also sets the layer's switch (and ends an isolation) in the table it was made for, and its undo
// gives that table's switches and isolation back as they were before it.
class LayerVisibilityUndoable : public Undoable {
public:
    // Clones objects (the caller keeps and frees its list). A hide also takes a snapshot of the
    // selection now, before execute unselects anything, so that undo can bring it back. table is
    // the table the layer is the layer of; the record keeps its switch state, not the table.
    LayerVisibilityUndoable(List *objects, bool show, int layer, const LayerTable &table);
    // Frees the snapshot (a plain malloc block, as the host hands it out) and the list clone.
    ~LayerVisibilityUndoable() override;
    void execute() override;
    void undo() override;

    LayerVisibilityUndoable(const LayerVisibilityUndoable &) = delete;
    LayerVisibilityUndoable &operator=(const LayerVisibilityUndoable &) = delete;

private:
    List *objects;
    SelectionSnapshot *snapshot;
    bool show;
    std::uint32_t generation;  // the table's
    SwitchState before;
    SwitchState after;
    bool performed = false;  // execute ran once: a later one is the host's redo
};
