// Bringing the dialog up to date after a command, and after an undo record's change.
#include "plugin/dialog_updates.h"

#include "layers/layer_events.h"
#include "layers/layer_table.h"
#include "layers/messages.h"
#include "plugin/count_labels.h"
#include "plugin/dialog_state.h"
#include "plugin/lock_filter.h"
#include "plugin/selection_marks.h"

namespace {

void on_layer_change(unsigned changes) {
    filter_if_due();
    LayerTable *table = existing_instance();
    if ((changes & kMembershipChanged) != 0 && table != nullptr)
        update_counts(*table);
    if ((changes & kRootTextChanged) != 0)
        root_text_read();
    publish_after_command();
}

}  // namespace

void publish_after_command() {
    publish_switches();
    if (selection_marks_on())
        publish_selection_marks();
}

void root_text_read() {
    // A lock line written or removed, by a step or by hand: the filter follows, and keeps the
    // locked layers' members out of the selection now (a refresh may have made new ones).
    update_lock_filter();
    if (lock_filter_on())
        filter_locked_members();
    publish_root_text();
}

void listen_to_layer_changes() {
    set_layer_change_listener(on_layer_change);
    set_message_listener(publish_message);
}
