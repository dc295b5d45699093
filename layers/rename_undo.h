// The undo step for a line of the root's data text alone: naming a layer, saving or deleting a
// layer state.
#pragma once

#include "host/host.h"
#include "layers/root_line_edit.h"

// One RootLineEdit as one step of the host's undo history: renaming a layer, saving a layer state,
// deleting one. When the line was edited since, the status line says so (left_message).
class RootLineUndoable : public Undoable {
public:
    // Takes over edit (from new); left_message is copied. changes: what the undo and redo change,
    // for the dialog (LayerChange bits).
    RootLineUndoable(RootLineEdit *edit, const char *left_message, unsigned changes);
    ~RootLineUndoable() override;
    // False when memory ran out making it: the record must then be deleted, not added.
    bool ready() const { return edit_ != nullptr && edit_->ready() && left_message_ != nullptr; }
    void execute() override;
    void undo() override;

    RootLineUndoable(const RootLineUndoable &) = delete;
    RootLineUndoable &operator=(const RootLineUndoable &) = delete;

private:
    void replay(bool forward);

    RootLineEdit *edit_;
    char *left_message_;  // from malloc
    unsigned changes_;
    bool performed_ = false;  // execute ran once: a later one is the host's redo
};

// Hands the step named step to the host as a RootLineUndoable of edit (from new, or null when
// memory ran out; taken over either way), which the host performs at once; when it cannot be
// made, shows out_of_memory instead.
void add_root_line_step(const char *step, RootLineEdit *edit, const char *left_message,
                        const char *out_of_memory);
