// The locked layers' selection filter.
#include "plugin/lock_filter.h"

#include "host/host.h"
#include "layers/layer_events.h"
#include "layers/layer_locks.h"
#include "layers/layer_table.h"
#include "layers/messages.h"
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

}  // namespace

void filter_locked_members() {
    LayerTable *table = existing_instance();
    if (filtering || table == nullptr)
        return;
    const LockedLayers locked = LockedLayers::now();
    if (!locked.any)
        return;
    filtering = true;
    const int unselected = unselect_locked_members(*table, locked);
    filtering = false;
    if (unselected > 0)
        tell("layer : %d objects of locked layers left out of the selection", unselected);
}

void filter_if_due() {
    if (!filter_due)
        return;
    filter_due = false;
    if (filter.on())
        filter_locked_members();
}

void update_lock_filter(bool stop) {
    filter.set(!stop && LockedLayers::now().any);
}

bool lock_filter_on() {
    return filter.on();
}
