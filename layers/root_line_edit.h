// One line of the root object's data text changed by a step: a layer's name or lock, a layer state.
#pragma once

#include <cstddef>

#include "host/host.h"
#include "layers/root_lines.h"

// What a step did to one kind of line of the root's data text, so that it can be done again or
// undone in the text as it stands then: the key's first line before (null: none) and after (null:
// every line of the key removed). Doing it again needs the line the undo left, undoing it the line
// the step left; anything else means the line was edited since, and it is left alone. Every
// other byte of the text stays, whoever wrote it, and a removed line goes back on a line of its
// own (root_line_restore.h). A root that had no text when the line was last written has none
// once it is undone.
class RootLineEdit {
public:
    // Copies the lines (length bytes each, no line end) and the key's state name. Check ready().
    RootLineEdit(HostObject *root, const RootLineKey &key, const char *old_line, std::size_t old_length,
                 const char *new_line, std::size_t new_length);
    ~RootLineEdit();
    RootLineEdit(const RootLineEdit &) = delete;
    RootLineEdit &operator=(const RootLineEdit &) = delete;

    // False when memory for the copies ran out.
    bool ready() const { return ready_; }

    enum class Outcome { kDone, kLeft, kNoMemory, kNoRoot };
    // Does the edit (forward: the first time, or again) or undoes it, in the root's text as it is
    // now. kNoRoot: the scene was replaced, its root is gone.
    Outcome replay(bool forward);

private:
    char *replayed(const char *text, bool forward, bool *left);

    HostObject *root_;
    RootLineKey key_;
    char *state_ = nullptr;  // from malloc: the key's state name, when it has one
    char *old_line_;         // from malloc; null: there was no such line
    std::size_t old_length_;
    char *new_line_;  // from malloc; null: the lines are removed
    std::size_t new_length_;
    RemovedRootLines removed_;  // what a removal took out, for its undo
    bool made_text_ = false;    // the last time the edit was done, the root had no text
    bool ready_;
};
