// The selection marks: a callback, and ten variables.
#include "plugin/selection_marks.h"

#include <cstring>

#include "host/host.h"
#include "layers/layer_step.h"
#include "layers/layer_table.h"
#include "plugin/command_scope.h"
#include "plugin/dialog_state.h"
#include "plugin/selection_callback.h"

namespace {

void on_selection_changed();
SelectionCallback marks(on_selection_changed);

// How many of the plug-in's steps existed at the last look.
unsigned long steps_at_last_look = 0;

// Whether members all gone tell of a replaced scene, to a selection change. Deleting objects is a
// selection change too, and undoing it brings them back, handles and all: the layers must still
// be there then. With the use-data switch on, the markers tell membership, so the layers stay.
// With it off, only what a new scene looks like to the plug-in tells: no object left below the
// world, and the host's undo history cleared (every step of the plug-in's gone at once).
bool members_gone_tell_of_new_scene(const LayerTable &table) {
    const unsigned long steps = LayerStep::alive();
    const bool history_cleared = steps == 0 && steps_at_last_look > 0;
    steps_at_last_look = steps;
    return !table.use_data() && history_cleared && ac_object_get_num_children(ac_get_world()) == 0;
}

void on_selection_changed() {
    // A command publishes the marks itself when it ends, and its walk must not be disturbed.
    if (!marks.on() || command_running())
        return;
    // A new or opened scene is reported as a selection change: the moment to let go of what
    // belonged to the old one (its switches; with the use-data switch off, its members), before a
    // new object takes over one of its handles.
    if (LayerTable *table = existing_instance())
        table->forget_replaced_scene(members_gone_tell_of_new_scene(*table));
    publish_switches();
    publish_selection_marks();
    // A new or opened scene is reported as a selection change: its names reach the open dialog
    // at once, not at the next refresh.
    publish_root_text();
}

}  // namespace

void set_selection_marks(bool on) {
    steps_at_last_look = LayerStep::alive();
    marks.set(on);
}

bool selection_marks_on() {
    return marks.on();
}

void publish_selection_marks(bool force) {
    bool selected[LAYER_COUNT] = {};
    // Only an existing table: looking at the selection never makes one.
    if (LayerTable *table = existing_instance()) {
        List *selection = ac_selection_get_objects();
        table->for_each_membership(selection, [&selected](HostObject *, int layer) {
            if (layer >= 0)
                selected[layer] = true;
        });
        list_free(&selection);
    }
    // Ten single digits at fixed places: "0 d 1 d ... 9 d".
    char command[] =
        "namespace eval ::layer {}; array set ::layer::selected {0 0 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0}";
    constexpr std::size_t kPairWidth = 4;  // "d v " but the last, which has "}" for its space
    const std::size_t first_pair = std::strlen(command) - kPairWidth * static_cast<std::size_t>(LAYER_COUNT);
    for (std::size_t layer = 0; layer < static_cast<std::size_t>(LAYER_COUNT); ++layer)
        command[first_pair + layer * kPairWidth + 2] = selected[layer] ? '1' : '0';
    publish(DialogState::kMarks, command, force);
}
