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

}  // namespace

LayerMoveUndoable::~LayerMoveUndoable() {
    std::free(assignments_);
    std::free(texts_);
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
    Assignment assignment{object,
                          kNoText,
                          kNoText,
                          static_cast<signed char>(layer_before),
                          static_cast<signed char>(layer_after),
                          text_changed};
    const std::size_t texts_before = texts_size_;
    if (text_changed &&
        (!keep_text(text_before, assignment.text_before) || !keep_text(text_after, assignment.text_after))) {
        texts_size_ = texts_before;
        return false;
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
        performed_ = true;
        return;
    }
    bool complete = true;
    for (std::size_t at = 0; at < count_; ++at) {
        const Assignment &moved = assignments_[at];
        if (object_exists(moved.object) == 0)
            continue;
        restore(moved.object, moved.layer_after, moved.text_changed,
                moved.text_after == kNoText ? nullptr : texts_ + moved.text_after, complete);
    }
    if (!complete)
        windows_message_dialog("layer : out of memory: the move was not done again in full");
    report_layer_change(kMembershipChanged);
    redraw_all();
    display_status();
}

void LayerMoveUndoable::undo() {
    bool complete = true;
    for (std::size_t at = count_; at-- > 0;) {
        const Assignment &moved = assignments_[at];
        if (object_exists(moved.object) == 0)
            continue;
        restore(moved.object, moved.layer_before, moved.text_changed,
                moved.text_before == kNoText ? nullptr : texts_ + moved.text_before, complete);
    }
    if (!complete)
        windows_message_dialog("layer : out of memory: the move was not undone in full");
    report_layer_change(kMembershipChanged);
    redraw_all();
    display_status();
}
