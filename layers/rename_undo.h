// The undo step for naming a layer.
#pragma once

#include "host/host.h"

// Replaces the root object's data text, where the layers' names are kept, as one step of the
// host's undo history; undo puts the old text back byte for byte.
class LayerRenameUndoable : public Undoable {
public:
    // Copies both texts (the caller keeps them): before is the root's data text now (null: it has
    // none), after the text with the new name. Check ready() before handing the record over.
    LayerRenameUndoable(HostObject *root, const char *before, const char *after);
    ~LayerRenameUndoable() override;
    // False when memory for the copies ran out: the record must then be deleted, not added.
    bool ready() const { return after_ != nullptr && (before_ != nullptr || !had_text_); }
    void execute() override;
    void undo() override;

    LayerRenameUndoable(const LayerRenameUndoable &) = delete;
    LayerRenameUndoable &operator=(const LayerRenameUndoable &) = delete;

private:
    HostObject *root_;
    char *before_;  // from malloc; null when the root had no data text
    char *after_;   // from malloc
    bool had_text_;
    bool performed_ = false;  // execute ran once: a later one is the host's redo
};
