// The shape every step's run takes.
#include "layers/layer_step.h"

#include <cstdlib>

#include "layers/layer_events.h"

unsigned long LayerStep::alive_ = 0;

LayerStep::~LayerStep() {
    --alive_;
    // The host has no release function for snapshots: they are single malloc blocks.
    std::free(snapshot_);
}

void LayerStep::keep_switches(const LayerTable &table, const SwitchState &after) {
    keeps_switches_ = true;
    generation_ = table.generation();
    before_ = table.switch_state();
    after_ = after;
}

bool LayerStep::keep_selection() {
    std::free(snapshot_);
    snapshot_ = ac_selection_get_snapshot();
    return snapshot_ != nullptr;
}

void LayerStep::run_step(bool forward) {
    const StepRun marked;
    const bool first = forward && !performed_;
    performed_ = true;
    // The switches first: a selection change below may run the host's callbacks at once.
    if (keeps_switches_)
        restore_switches(generation_, forward ? after_ : before_);
    run(forward, first);
    if (first && done_before_)
        return;
    if (!forward && snapshot_ != nullptr)
        ac_selection_restore_from_snapshot(snapshot_);
    redraw_all();
    display_status();
    if (!first)
        report_layer_change(changes_);
}

void LayerStep::execute() {
    run_step(true);
}

void LayerStep::undo() {
    run_step(false);
}
