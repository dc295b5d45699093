// The selection marks: a callback, and ten variables.
#include "plugin/selection_marks.h"

#include <cstdio>

#include "host/host.h"
#include "layers/layer_table.h"
#include "plugin/command_scope.h"
#include "plugin/dialog_state.h"

namespace {

bool marks_registered = false;

void on_selection_changed() {
    // A command publishes the marks itself when it ends, and its walk must not be disturbed.
    if (!marks_registered || command_running())
        return;
    publish_selection_marks();
}

}  // namespace

void set_selection_marks(bool on) {
    if (on == marks_registered)
        return;
    if (on)
        ac_add_selection_changed_callback(on_selection_changed, 0);
    else
        ac_remove_selection_changed_callback(on_selection_changed);
    marks_registered = on;
}

bool selection_marks_on() {
    return marks_registered;
}

void publish_selection_marks(bool force) {
    bool selected[LAYER_COUNT] = {};
    // Only an existing table: looking at the selection never makes one.
    if (LayerTable *table = existing_instance()) {
        List *selection = ac_selection_get_objects();
        for (List *item = selection; item != nullptr; item = item->next) {
            const int layer = table->membership_of(static_cast<HostObject *>(item->data));
            if (layer >= 0)
                selected[layer] = true;
        }
        list_free(&selection);
    }
    char command[160];
    int length =
        std::snprintf(command, sizeof command, "namespace eval ::layer {}; array set ::layer::selected {");
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        length += std::snprintf(command + length, sizeof command - static_cast<std::size_t>(length),
                                "%s%d %d", layer == 0 ? "" : " ", layer, selected[layer] ? 1 : 0);
    std::snprintf(command + length, sizeof command - static_cast<std::size_t>(length), "}");
    publish(DialogState::kMarks, command, force);
}
