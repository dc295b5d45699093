// The undo step for showing and hiding several layers at once: isolate, restore, show all.
#pragma once

#include "host/host.h"
#include "layers/layer_step.h"
#include "layers/layer_table.h"

// Sets every layer's members to what its switch says (hidden: hidden and unselected, as a hide
// does; shown: shown) and the switch state in the table the step was made for. Undo shows or hides
// the members again as the switches from before say (a layer hidden before is hidden again, the
// others are shown), gives the table its switch state from before, and the selection of the moment
// the step was made. The record works on its own lists of members.
class LayerSwitchesUndoable : public LayerStep {
public:
    // Takes over members (one host list a layer, null for none; the record frees them with
    // list_free) and takes a snapshot of the selection now, before execute hides anything.
    LayerSwitchesUndoable(List *const (&members)[LAYER_COUNT], const LayerTable &table,
                          const SwitchState &after);
    ~LayerSwitchesUndoable() override;

private:
    void run(bool forward, bool first) override;
    // Shows or hides each layer's members as switches say.
    void apply(const LayerSwitch (&switches)[LAYER_COUNT]) const;

    List *members_[LAYER_COUNT];
    SwitchState before_;
    SwitchState after_;
};
