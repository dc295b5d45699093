// A line of the root's data text as one undoable step.
#include "layers/rename_undo.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "layers/layer_events.h"

RootLineUndoable::RootLineUndoable(RootLineEdit *edit, const char *left_message, unsigned changes)
    : edit_(edit), left_message_(static_cast<char *>(std::malloc(std::strlen(left_message) + 1))),
      changes_(changes) {
    // A failed copy leaves left_message_ null, which ready() reports, so add_root_line_step
    // deletes the record instead of adding it.
    if (left_message_ != nullptr)
        std::memcpy(left_message_, left_message, std::strlen(left_message) + 1);
}

RootLineUndoable::~RootLineUndoable() {
    delete edit_;
    std::free(left_message_);
}

void RootLineUndoable::replay(bool forward) {
    switch (edit_->replay(forward)) {
    case RootLineEdit::Outcome::kLeft:
        display_message("%s", left_message_);
        break;
    case RootLineEdit::Outcome::kNoMemory:
        // Before the first execute the message says nothing was changed; after it, which direction
        // failed.
        windows_message_dialog(!performed_ ? "layer : out of memory: the layers' data was not changed"
                               : forward   ? "layer : out of memory: the step was not done again"
                                           : "layer : out of memory: the step was not undone");
        break;
    case RootLineEdit::Outcome::kDone:
    case RootLineEdit::Outcome::kNoRoot:
        break;
    }
    // Redraws and refreshes the status whatever the outcome, even when the line was left or memory
    // ran out.
    redraw_all();
    display_status();
}

void RootLineUndoable::execute() {
    const StepRun run;
    replay(true);
    // The first run is the command's own, which brings the dialog up to date itself.
    if (performed_)
        report_layer_change(changes_);
    performed_ = true;
}

void RootLineUndoable::undo() {
    const StepRun run;
    replay(false);
    // Unlike execute, every undo reports its changes, since no command brings the dialog up to
    // date for it.
    report_layer_change(changes_);
}

void add_root_line_step(const char *step, RootLineEdit *edit, const char *left_message,
                        const char *out_of_memory) {
    auto *record =
        edit != nullptr ? new (std::nothrow) RootLineUndoable(edit, left_message, kRootTextChanged) : nullptr;
    // A record that was made owns edit, so deleting it frees the edit too; only when no record
    // exists is edit deleted directly, so it is freed once.
    if (record == nullptr || !record->ready()) {
        if (record == nullptr)
            delete edit;
        delete record;
        windows_message_dialog(out_of_memory);
        return;
    }
    add_undoable(step, record);
}
