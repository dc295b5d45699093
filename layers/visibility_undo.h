// The undo step for showing or hiding a layer.
#pragma once

#include "host/host.h"
#include "layers/layer_step.h"
#include "layers/layer_table.h"

// Shows or hides a fixed list of objects as one step of the host's undo history. The record
// works on its own copy of the list, so later changes of the layer do not change the step. It
// also sets the layer's switch (or the switch of the objects in no layer, kNoLayer), and ends an
// isolation, in the table it was made for, and its undo gives that table's switches and isolation
// back as they were before it. The undo gives every object the opposite visibility, but never
// makes a view that was not there: a hide of a layer the plug-in had hidden already (its switch
// said so) leaves it hidden when undone, and a show of a shown one leaves it shown.
class LayerVisibilityUndoable : public LayerStep {
public:
    // Clones objects (the caller keeps and frees its list). A hide also takes a snapshot of the
    // selection now, before execute unselects anything, so that undo can bring it back. table is
    // the table the layer is the layer of; the record keeps its switch state, not the table.
    LayerVisibilityUndoable(List *objects, bool show, int layer, const LayerTable &table);
    // Frees the list clone (and, through the base, the snapshot).
    ~LayerVisibilityUndoable() override;

private:
    void run(bool forward, bool first) override;

    List *objects;
    bool show;
    bool switch_changed;  // the step changed the switch: its undo shows or hides the objects again
};
