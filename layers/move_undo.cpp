// Moving into a layer as one undoable step.
#include "layers/move_undo.h"

#include <cstdlib>
#include <cstring>

#include "layers/handle_set.h"
#include "layers/layer_events.h"
#include "layers/layer_locks.h"
#include "layers/layer_table.h"
#include "layers/messages.h"
#include "layers/scene_scan.h"

namespace {

// Grows a malloc block to hold at least needed items, doubling; false when memory ran out (the
// block is then as it was).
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

// How many objects ahead undo and redo ask for an object's place in the table's index, as the
// move itself does: by the time the object is reached, the slot has come from memory.
constexpr std::size_t kMovedAhead = 8;

// The layer the object's data text names, or -1 for none (no marker, or no digit after it).
int marked_layer(HostObject *object) {
    const int layer = parse_marker(ac_object_get_data(object));
    return layer >= 0 && layer < LAYER_COUNT ? layer : -1;
}

// Gives the object text (from malloc, or null when memory ran out) and frees it; an empty text
// goes as no text at all when none is what the object had before the move.
bool set_text(HostObject *object, char *text, bool none_when_empty) {
    if (text == nullptr)
        return false;
    object_set_userdata(object, none_when_empty && text[0] == '\0' ? nullptr : text);
    std::free(text);
    return true;
}

// The text without the byte at offset, from malloc, or null.
char *without_byte(const char *text, std::size_t offset) {
    const std::size_t length = std::strlen(text);
    auto *shorter = static_cast<char *>(std::malloc(length));
    if (shorter == nullptr)
        return nullptr;
    std::memcpy(shorter, text, offset);
    std::memcpy(shorter + offset, text + offset + 1, length - offset);  // the NUL too
    return shorter;
}

// Makes the object's marker name layer (-1: carry none), for an object whose text the move did
// not change: a marker naming no layer is left as it is. False when memory ran out.
bool make_marker_agree(const LayerTable &table, HostObject *object, int layer) {
    if (layer >= 0)
        return table.write_marker_in_scene(object, layer);
    const char *text = ac_object_get_data(object);
    if (marked_layer(object) < 0)
        return true;
    // A text that is the marker alone was made for it: it goes with it.
    return set_text(object, without_marker(text), std::strlen(text) == LAYER_MARKER_LENGTH + 1);
}

}  // namespace

LayerMoveUndoable::LayerMoveUndoable(unsigned locked)
    : LayerStep(kMembershipChanged, true), locked_(locked) {}

LayerMoveUndoable::~LayerMoveUndoable() {
    std::free(moved_);
}

bool LayerMoveUndoable::note(HostObject *object, int layer_before, int layer_after, MarkerChange change) {
    if (!grow(moved_, capacity_, count_ + 1))
        return false;
    moved_[count_++] = Moved{object,
                             static_cast<std::int16_t>(layer_before),
                             static_cast<std::int16_t>(layer_after),
                             change.kind,
                             change.previous,
                             false};
    return true;
}

void LayerMoveUndoable::run(bool forward, bool first) {
    if (!first) {
        replay(forward);
        return;
    }
    // The record is complete once the host takes it: the room for more notes goes back.
    if (count_ < capacity_ && count_ > 0) {
        if (void *cut = std::realloc(moved_, count_ * sizeof(Moved))) {
            moved_ = static_cast<Moved *>(cut);
            capacity_ = count_;
        }
    }
}

bool LayerMoveUndoable::find_in_scene() {
    for (std::size_t at = 0; at < count_; ++at)
        moved_[at].in_scene = false;
    // The usual case first: the move walked the selection in the scene's order, and nothing it
    // moved was deleted since, so the scene holds the noted objects in the order noted. One walk
    // of the scene that meets them one after the other proves it, with no look-up at all.
    std::size_t next = 0;
    scan_scene([](const HostObject *) {},
               [this, &next](const HostObject *object, std::size_t) {
                   if (next < count_ && object == moved_[next].object)
                       moved_[next++].in_scene = true;
                   return next < count_;
               });
    if (next == count_)
        return true;
    // The set meets every object; without memory for it, those met in order are all that is known.
    const auto handle_at = [this](std::size_t at) { return moved_[at].object; };
    HandleSet noted;
    if (!noted.build(count_, handle_at))
        return false;
    // No memory for the walk: the objects it did not meet stay out, unasked (the host may search
    // its scene for each answer).
    return noted.meet_in_scene(handle_at, [this](std::size_t at) { moved_[at].in_scene = true; });
}

LayerMoveUndoable::TextOutcome LayerMoveUndoable::replay_text(Moved &moved, bool forward) {
    char *text = ac_object_get_data(moved.object);
    const char digit = static_cast<char>('0' + moved.layer_after);
    const long found = marker_digit_offset(text);
    const auto at = static_cast<std::size_t>(found);
    // Undoing needs the move's digit where it wrote it.
    if (!forward && (found < 0 || text[at] != digit))
        return TextOutcome::kLeft;
    bool written = true;
    switch (moved.change) {
    case MarkerChange::kDigit:
        if (forward && (found < 0 || text[at] != moved.previous))
            return TextOutcome::kLeft;
        // One byte in place, where the move wrote it: the length does not change.
        text[at] = forward ? digit : moved.previous;
        break;
    case MarkerChange::kDigitAdded:
        // The digit ended the text: a byte typed after it since would become the marker's digit.
        if (forward ? found < 0 || text[at] != '\0' : text[at + 1] != '\0')
            return TextOutcome::kLeft;
        written =
            set_text(moved.object, forward ? with_marker_digit(text, digit) : without_byte(text, at), false);
        break;
    case MarkerChange::kLineAdded:
    case MarkerChange::kTextMade: {
        if (forward) {
            // The undo left a text without a marker (or none at all); whatever was written into
            // it since stays, and the marker is added again as the move added it.
            if (found >= 0)
                return TextOutcome::kLeft;
            // What the redo did is what its undo takes back: a text it had to make goes again.
            const MarkerChange change = LayerTable::record_marker(moved.object, text, moved.layer_after);
            written = change.kind != MarkerChange::kNoMemory;
            if (written)
                moved.change = change.kind;
        } else {
            written = set_text(moved.object, without_marker(text), moved.change == MarkerChange::kTextMade);
        }
        break;
    }
    case MarkerChange::kNone:
    case MarkerChange::kNoMemory:
        break;
    }
    return written ? TextOutcome::kDone : TextOutcome::kNoMemory;
}

void LayerMoveUndoable::replay(bool forward) {
    // The record acts on the table of the moment: one made after a clear or a refresh too.
    LayerTable *table = get_instance();
    // The objects the scene could not be searched for (memory ran out) are left as they are.
    bool complete = find_in_scene() && table != nullptr;
    int left = 0;
    int kept = 0;
    const LockedLayers locked = LockedLayers::now();
    for (std::size_t step = 0; step < count_ && table != nullptr; ++step) {
        // Forward, first noted first; backward, last noted first.
        const std::size_t at = forward ? step : count_ - 1 - step;
        if (step + kMovedAhead < count_)
            table->prefetch_lookup(moved_[forward ? at + kMovedAhead : at - kMovedAhead].object);
        Moved &moved = moved_[at];
        if (!moved.in_scene)
            continue;
        const int target = forward ? moved.layer_after : moved.layer_before;
        const int other = forward ? moved.layer_before : moved.layer_after;
        // A layer locked since the move keeps its members where they are.
        const int now = table->layer_of(moved.object);
        if (locked.keeps(now, target) && (locked_ & (1U << now)) == 0) {
            ++kept;
            continue;
        }
        int layer = target;
        // The object's type, asked once and only when it matters.
        ExcludedType excluded(moved.object);
        // While the switch is on, the marker is the membership: the object ends in the layer its
        // text names.
        const bool marking = table->use_data() && !excluded();
        if (moved.change != MarkerChange::kNone) {
            const TextOutcome outcome = replay_text(moved, forward);
            left += outcome == TextOutcome::kLeft ? 1 : 0;
            complete = complete && outcome != TextOutcome::kNoMemory;
            if (marking)
                layer = marked_layer(moved.object);
        } else if (marking) {
            // The move wrote nothing here (the switch was off then): the marker is made to agree,
            // unless it names a layer neither side of the move did, which someone wrote since.
            const int marked = marked_layer(moved.object);
            if (marked == -1 || marked == other)
                complete = make_marker_agree(*table, moved.object, target) && complete;
            else if (marked != target) {
                layer = marked;
                ++left;
            }
        }
        const int was = table->layer_of(moved.object);
        complete = table->set_membership(layer, moved.object) && complete;
        const int is = table->layer_of(moved.object);
        if (LayerTable::changes_outside(was, is) && !excluded())
            table->count_outside(was, is);
    }
    if (table != nullptr)
        unselect_locked_members(*table, locked);
    if (left > 0)
        tell("layer : %d objects' data edited since the move left as it is", left);
    report_kept_by_locks(kept);
    if (!complete)
        warn(forward ? "layer : out of memory: the move was not done again in full"
                     : "layer : out of memory: the move was not undone in full");
}
