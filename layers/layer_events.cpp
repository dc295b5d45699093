// The one listener for changes made by undo records.
#include "layers/layer_events.h"

namespace {

void (*change_listener)(unsigned) = nullptr;

int step_depth = 0;

}  // namespace

void set_layer_change_listener(void (*listener)(unsigned changes)) {
    change_listener = listener;
}

void report_layer_change(unsigned changes) {
    if (change_listener != nullptr)
        change_listener(changes);
}

StepRun::StepRun() {
    ++step_depth;
}

StepRun::~StepRun() {
    --step_depth;
}

bool step_running() {
    return step_depth > 0;
}
