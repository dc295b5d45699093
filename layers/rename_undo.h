// The undo step for naming a layer.
#pragma once

#include <cstddef>

#include "host/host.h"
#include "layers/layer_names.h"

// Names a layer in the root object's data text, as one step of the host's undo history. The step
// changes only the layer's own name line, in the text as it stands when it runs: its undo takes
// out the line it added, puts back the line it replaced, or puts back the lines it removed, each
// where it stood; its redo does the rename again. Every other byte, whoever wrote it since, stays.
// When the layer's line is no longer what the step left (edited since), the text is left as it is
// and the status line says so. A root that had no text before the step has none after its undo.
class LayerRenameUndoable : public Undoable {
public:
    // The rename of layer in root's text: old_line is the layer's first name line before it
    // (old_length bytes, no line end; null: none), new_line the line it becomes (null: the name
    // is removed, with every line of the layer). Copies both. Check ready() before handing the
    // record over.
    LayerRenameUndoable(HostObject *root, int layer, const char *old_line, std::size_t old_length,
                        const char *new_line, std::size_t new_length, bool had_text);
    ~LayerRenameUndoable() override;
    // False when memory for the copies ran out: the record must then be deleted, not added.
    bool ready() const { return ready_; }
    void execute() override;
    void undo() override;

    LayerRenameUndoable(const LayerRenameUndoable &) = delete;
    LayerRenameUndoable &operator=(const LayerRenameUndoable &) = delete;

private:
    // Renames again (forward) or undoes the rename, in the root's text as it is now.
    void replay(bool forward);
    // The text the step leaves text as (forward) or as its undo leaves it, or null when memory ran
    // out; *left when text no longer holds what the other direction left (null returned, nothing
    // to do).
    char *replayed(const char *text, bool forward, bool *left);

    HostObject *root_;
    int layer_;
    char *old_line_;  // from malloc; null: the layer had no name line
    std::size_t old_length_;
    char *new_line_;  // from malloc; null: the step removes the name
    std::size_t new_length_;
    RemovedNameLines removed_;  // the lines a removal took out, for its undo
    bool had_text_;
    bool ready_;
    bool performed_ = false;  // execute ran once: a later one is the host's redo
};
