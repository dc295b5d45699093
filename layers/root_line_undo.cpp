// A line of the root's data text as one undoable step.
#include "layers/root_line_undo.h"

#include <cstdlib>
#include <new>

#include "layers/layer_events.h"
#include "layers/layer_locks.h"
#include "layers/messages.h"

// The flags say a run may change the root's text and the switches; copy_text may give null, which
// ready() reports.
RootLineUndoable::RootLineUndoable(RootLineEdit *edit, const char *left_message)
    : LayerStep(kRootTextChanged | kSwitchesChanged), edit_(edit), left_message_(copy_text(left_message)) {}

RootLineUndoable::~RootLineUndoable() {
    delete edit_;
    std::free(left_message_);
}

bool RootLineUndoable::ends_isolation(const LayerTable &table, bool locking) {
    // The switches kept are the table's own with the isolation cleared; an unlock's step stops
    // here with true, and only a lock's also takes the selection.
    SwitchState after = table.switch_state();
    after.isolation = Isolation();
    keep_switches(table, after);
    return !locking || keep_selection();
}

void RootLineUndoable::run(bool forward, bool first) {
    switch (edit_->replay(forward)) {
    case RootLineEdit::Outcome::kLeft:
        tell("%s", left_message_);
        break;
    case RootLineEdit::Outcome::kNoMemory:
        // The first run is the step's own doing, later ones redo or undo it, and each names which
        // was not done.
        warn(first     ? "layer : out of memory: the layers' data was not changed"
             : forward ? "layer : out of memory: the step was not done again"
                       : "layer : out of memory: the step was not undone");
        break;
    case RootLineEdit::Outcome::kDone:
    // With no root there is nothing to change and nothing to report.
    case RootLineEdit::Outcome::kNoRoot:
        break;
    }
    // Only an existing table knows the members.
    if (LayerTable *table = existing_instance())
        keep_locked_out_of_selection(*table);
}

void add_root_line_step(const char *step, RootLineEdit *edit, const char *left_message,
                        const char *out_of_memory, const LayerTable *lock_table, bool locking) {
    auto *record = edit != nullptr ? new (std::nothrow) RootLineUndoable(edit, left_message) : nullptr;
    const bool ready = record != nullptr && record->ready() &&
                       (lock_table == nullptr || record->ends_isolation(*lock_table, locking));
    if (!ready) {
        // Once a record exists its destructor deletes edit, so edit is deleted here only when none
        // was made, never twice.
        if (record == nullptr)
            delete edit;
        delete record;
        warn(out_of_memory);
        return;
    }
    // The host performs the record at once and owns it from here on.
    add_undoable(step, record);
}
