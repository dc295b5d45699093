// The locked layers' selection filter.
#include "plugin/lock_filter.h"

#include "host/host.h"
#include "layers/layer_events.h"
#include "layers/layer_names.h"
#include "layers/layer_table.h"
#include "plugin/command_scope.h"
#include "plugin/selection_callback.h"

namespace {

void on_selection_changed();
SelectionCallback filter(on_selection_changed);
// A selection change came while an undo record ran: the filter runs when the record is done.
bool filter_due = false;
// Set while the filter unselects: the selection changes it makes are reported to it again, at
// once under some hosts; there is nothing more to do then, and it must not start over.
bool filtering = false;

void on_selection_changed() {
    if (!filter.on())
        return;
    // A command that changes the selection filters when it ends (see CommandScope).
    if (command_running()) {
        when_command_ends(filter_locked_members);
        return;
    }
    if (step_running()) {
        filter_due = true;
        return;
    }
    filter_locked_members();
}

bool any_layer_locked() {
    const char *text = ac_object_get_data(ac_get_world());
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (layer_locked(text, layer))
            return true;
    }
    return false;
}

}  // namespace

void filter_locked_members() {
    LayerTable *table = existing_instance();
    if (filtering || table == nullptr)
        return;
    const char *text = ac_object_get_data(ac_get_world());
    bool locked[LAYER_COUNT] = {};
    bool any = false;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        locked[layer] = layer_locked(text, layer);
        any = any || locked[layer];
    }
    if (!any)
        return;
    filtering = true;
    const int unselected = table->unselect_members(locked);
    filtering = false;
    if (unselected > 0)
        display_message("layer : %d objects of locked layers left out of the selection", unselected);
}

void filter_if_due() {
    if (!filter_due)
        return;
    filter_due = false;
    if (filter.on())
        filter_locked_members();
}

void update_lock_filter(bool stop) {
    filter.set(!stop && any_layer_locked());
}

bool lock_filter_on() {
    return filter.on();
}
