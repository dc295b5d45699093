// The undo step for showing and hiding several layers at once: isolate, restore, show all.
#pragma once

#include "host/host.h"
#include "layers/layer_table.h"

// Sets every layer's members to what its switch says (hidden: hidden and unselected, as a hide
// does; shown: shown) and the switches and the isolation in the table of the moment. Undo brings
// back the switches from before: a layer hidden before is hidden again, the others are shown; and
// the selection of the moment the step was made. The record works on its own lists of members.
class LayerSwitchesUndoable : public Undoable {
public:
    // Takes over members (one host list a layer, null for none; the record frees them with
    // list_free) and takes a snapshot of the selection now, before execute hides anything.
    LayerSwitchesUndoable(List *const (&members)[LAYER_COUNT], const LayerSwitch (&before)[LAYER_COUNT],
                          const LayerSwitch (&after)[LAYER_COUNT], const Isolation &isolation_before,
                          const Isolation &isolation_after);
    // Frees the snapshot (a plain malloc block, as the host hands it out) and the lists.
    ~LayerSwitchesUndoable() override;
    void execute() override;
    void undo() override;

    LayerSwitchesUndoable(const LayerSwitchesUndoable &) = delete;
    LayerSwitchesUndoable &operator=(const LayerSwitchesUndoable &) = delete;

private:
    void apply(const LayerSwitch (&switches)[LAYER_COUNT], const Isolation &isolation) const;

    List *members_[LAYER_COUNT];
    LayerSwitch before_[LAYER_COUNT];
    LayerSwitch after_[LAYER_COUNT];
    Isolation isolation_before_;
    Isolation isolation_after_;
    SelectionSnapshot *snapshot_;
    bool performed_ = false;  // execute ran once: a later one is the host's redo
};
