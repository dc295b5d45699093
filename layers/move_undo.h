// The undo step for moving the selection into a layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

// Moving objects into a layer as one step of the host's undo history. While the move runs, the
// action notes for each object it assigns the layer it was in and the layer it went to and, when
// the move changed the object's data text (its marker), the text before and after, byte for byte.
// Undo puts every object back, last assignment first; redo does the move again, first first. Both
// act on the layer table of the moment and skip objects deleted since.
//
// Memory: 16 bytes an assignment; for an assignment that changed the text, 16 bytes more and the
// two texts. Each block is cut to what it holds once the move is done.
class LayerMoveUndoable : public Undoable {
public:
    LayerMoveUndoable() = default;
    ~LayerMoveUndoable() override;

    // Notes an assignment of object from layer_before (-1: none) to layer_after. Texts are the
    // object's data text before and after (null: it had none) when the move changed it; pass
    // text_changed false otherwise. Returns false when memory ran out (nothing is noted then).
    bool note(HostObject *object, int layer_before, int layer_after, bool text_changed,
              const char *text_before, const char *text_after);
    std::size_t size() const { return count_; }

    // The first run is the move itself, done already: it only gives back the room kept for more
    // notes. Later runs are the redo.
    void execute() override;
    void undo() override;

    LayerMoveUndoable(const LayerMoveUndoable &) = delete;
    LayerMoveUndoable &operator=(const LayerMoveUndoable &) = delete;

private:
    // Puts every noted object where the move left it (forward) or found it (backward), and tells the
    // dialog side; objects deleted since are skipped.
    void replay(bool forward);
    static constexpr std::uint64_t kNoText = ~std::uint64_t{0};
    static constexpr std::uint32_t kTextUnchanged = ~std::uint32_t{0};

    struct Assignment {
        HostObject *object;
        std::uint32_t text_change;  // index into text_changes_, or kTextUnchanged
        signed char layer_before;
        signed char layer_after;
    };
    static_assert(sizeof(Assignment) <= 16, "an assignment is noted in 16 bytes");

    // The texts of an assignment that changed its object's text.
    struct TextChange {
        std::uint64_t before;  // offset into texts_, or kNoText: the object had none
        std::uint64_t after;
    };

    // Cuts each block to what it holds; a block the allocator cannot cut stays as it is.
    void shrink_to_fit();
    // Copies text (NUL included) into texts_; its offset, or false when memory ran out.
    bool keep_text(const char *text, std::uint64_t &offset);
    // The text at offset (kNoText: none).
    const char *text_at(std::uint64_t offset) const { return offset == kNoText ? nullptr : texts_ + offset; }
    // Puts one object into layer with the text at offset (when the move changed it).
    static void restore(HostObject *object, int layer, bool text_changed, const char *text, bool &complete);

    Assignment *assignments_ = nullptr;  // from malloc
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
    TextChange *text_changes_ = nullptr;  // from malloc
    std::size_t text_changes_count_ = 0;
    std::size_t text_changes_capacity_ = 0;
    char *texts_ = nullptr;  // from malloc
    std::size_t texts_size_ = 0;
    std::size_t texts_capacity_ = 0;
    bool performed_ = false;
};
