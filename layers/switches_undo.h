// The undo step for showing and hiding several layers at once: isolate, restore, show all.
#pragma once

#include "host/host.h"
#include "layers/layer_step.h"
#include "layers/layer_table.h"

// Sets the objects of each switch the step touches to what the switch becomes (hidden: hidden and
// unselected, as a hide does; shown: shown), and the switch state in the table the step was made
// for. Undo gives the table its switch state from before, shows or hides again the objects of
// only those switches the step changed (a switch hidden before hides them, any other shows them),
// and gives back the selection of the moment the step was made. The record works on its own lists.
class LayerSwitchesUndoable : public LayerStep {
public:
    // Takes over members (one host list a switch, null for none; the record frees them with
    // list_free) and takes a snapshot of the selection now, before execute hides anything.
    LayerSwitchesUndoable(List *const (&members)[kSwitchCount], const LayerTable &table,
                          const SwitchState &after, const bool (&touched)[kSwitchCount]);
    ~LayerSwitchesUndoable() override;

private:
    void run(bool forward, bool first) override;

    List *members_[kSwitchCount];
    bool touched_[kSwitchCount];
    SwitchState before_;
    SwitchState after_;
};
