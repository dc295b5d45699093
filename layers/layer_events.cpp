// The one listener for changes made by undo records.
#include "layers/layer_events.h"

namespace {

void (*change_listener)(unsigned) = nullptr;

}  // namespace

void set_layer_change_listener(void (*listener)(unsigned changes)) {
    change_listener = listener;
}

void report_layer_change(unsigned changes) {
    if (change_listener != nullptr)
        change_listener(changes);
}
