// Moving into a layer as one undoable step.
#include "layers/move_undo.h"

#include <cstdlib>
#include <cstring>

#include "layers/layer_events.h"
#include "layers/layer_table.h"

namespace {

// Grows a malloc block to hold at least needed items of size bytes, doubling; false when memory
// ran out (the block is then as it was).
template <typename T> bool grow(T *&block, std::size_t &capacity, std::size_t needed) {
    if (needed <= capacity)
        return true;
    std::size_t larger = capacity == 0 ? 64 : capacity * 2;
    while (larger < needed)
        larger *= 2;
    void *grown = std::realloc(block, larger * sizeof(T));
    if (grown == nullptr)
        return false;
    block = static_cast<T *>(grown);
    capacity = larger;
    return true;
}

// Cuts a malloc block to its count items; left as it is when the allocator cannot.
template <typename T> void cut(T *&block, std::size_t &capacity, std::size_t count) {
    if (block == nullptr || count == capacity)
        return;
    if (count == 0) {
        std::free(block);
        block = nullptr;
        capacity = 0;
        return;
    }
    void *cut_block = std::realloc(block, count * sizeof(T));
    if (cut_block == nullptr)
        return;
    block = static_cast<T *>(cut_block);
    capacity = count;
}

// How many assignments ahead undo and redo ask for an object's place in the table's index, as the
// move itself does: by the time the assignment is reached, the slot has come from memory.
constexpr std::size_t kAhead = 8;

}  // namespace

LayerMoveUndoable::~LayerMoveUndoable() {
    std::free(assignments_);
    std::free(text_changes_);
    std::free(texts_);
}

void LayerMoveUndoable::shrink_to_fit() {
    cut(assignments_, capacity_, count_);
    cut(text_changes_, text_changes_capacity_, text_changes_count_);
    cut(texts_, texts_capacity_, texts_size_);
}

bool LayerMoveUndoable::keep_text(const char *text, std::uint64_t &offset) {
    if (text == nullptr) {
        offset = kNoText;
        return true;
    }
    const std::size_t length = std::strlen(text) + 1;
    if (!grow(texts_, texts_capacity_, texts_size_ + length))
        return false;
    std::memcpy(texts_ + texts_size_, text, length);
    offset = texts_size_;
    texts_size_ += length;
    return true;
}

bool LayerMoveUndoable::note(HostObject *object, int layer_before, int layer_after, bool text_changed,
                             const char *text_before, const char *text_after) {
    if (!grow(assignments_, capacity_, count_ + 1))
        return false;
    Assignment assignment{object, kTextUnchanged, static_cast<signed char>(layer_before),
                          static_cast<signed char>(layer_after)};
    if (text_changed) {
        // The index must fit its 32 bits: past that, as when memory runs out, nothing is noted.
        if (text_changes_count_ >= kTextUnchanged ||
            !grow(text_changes_, text_changes_capacity_, text_changes_count_ + 1))
            return false;
        TextChange change{kNoText, kNoText};
        const std::size_t texts_before = texts_size_;
        if (!keep_text(text_before, change.before) || !keep_text(text_after, change.after)) {
            texts_size_ = texts_before;
            return false;
        }
        assignment.text_change = static_cast<std::uint32_t>(text_changes_count_);
        text_changes_[text_changes_count_++] = change;
    }
    assignments_[count_++] = assignment;
    return true;
}

void LayerMoveUndoable::restore(HostObject *object, int layer, bool text_changed, const char *text,
                                bool &complete) {
    // The record acts on the table of the moment: one made after a clear or a refresh too.
    LayerTable *table = get_instance();
    if (table == nullptr || !table->set_membership(layer, object))
        complete = false;
    // The host interface promises nothing for a null text: an object that had none gets an empty one.
    if (text_changed)
        object_set_userdata(object, text != nullptr ? text : "");
}

void LayerMoveUndoable::execute() {
    if (!performed_) {
        // The record is complete once the host takes it: the room for more notes goes back.
        shrink_to_fit();
        performed_ = true;
        return;
    }
    replay(true);
}

void LayerMoveUndoable::undo() {
    replay(false);
}

void LayerMoveUndoable::replay(bool forward) {
    bool complete = true;
    const LayerTable *table = existing_instance();  // only asked ahead; restore finds its own
    for (std::size_t step = 0; step < count_; ++step) {
        // Forward, first noted first; backward, last noted first.
        const std::size_t at = forward ? step : count_ - 1 - step;
        if (table != nullptr && step + kAhead < count_)
            table->prefetch_lookup(assignments_[forward ? at + kAhead : at - kAhead].object);
        const Assignment &moved = assignments_[at];
        if (object_exists(moved.object) == 0)
            continue;
        const bool text_changed = moved.text_change != kTextUnchanged;
        const TextChange *change = text_changed ? &text_changes_[moved.text_change] : nullptr;
        restore(moved.object, forward ? moved.layer_after : moved.layer_before, text_changed,
                change != nullptr ? text_at(forward ? change->after : change->before) : nullptr, complete);
    }
    if (!complete)
        windows_message_dialog(forward ? "layer : out of memory: the move was not done again in full"
                                       : "layer : out of memory: the move was not undone in full");
    report_layer_change(kMembershipChanged);
    redraw_all();
    display_status();
}
