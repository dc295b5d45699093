// The undo step for showing or hiding a layer.
#pragma once

#include "host/host.h"

// Shows or hides a fixed list of objects as one step of the host's undo history. The record
// works on its own copy of the list, so later changes of the layer do not change the step. It
// also sets the layer's switch in the table of the moment to what it leaves the members as.
class LayerVisibilityUndoable : public Undoable {
public:
    // Clones objects (the caller keeps and frees its list). A hide also takes a snapshot of the
    // selection now, before execute unselects anything, so that undo can bring it back.
    LayerVisibilityUndoable(List *objects, bool show, int layer);
    // Frees the snapshot (a plain malloc block, as the host hands it out) and the list clone.
    ~LayerVisibilityUndoable() override;
    void execute() override;
    void undo() override;

    LayerVisibilityUndoable(const LayerVisibilityUndoable &) = delete;
    LayerVisibilityUndoable &operator=(const LayerVisibilityUndoable &) = delete;

private:
    // The layer's switch and the isolation, in the table of the moment.
    void set_switch(bool shown) const;

    List *objects;
    SelectionSnapshot *snapshot;
    bool show;
    int layer;
    bool performed = false;  // execute ran once: a later one is the host's redo
};
