// The undo step for showing or hiding a layer.
#pragma once

#include "host/host.h"

// Shows or hides a fixed list of objects as one step of the host's undo history. The record
// works on its own copy of the list, so later changes of the layer do not change the step.
class LayerVisibilityUndoable : public Undoable {
public:
    // Clones objects (the caller keeps and frees its list). A hide also takes a snapshot of the
    // selection now, before execute unselects anything, so that undo can bring it back.
    LayerVisibilityUndoable(List *objects, bool show);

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
};
