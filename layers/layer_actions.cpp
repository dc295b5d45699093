// The layer actions the dialog asks for: move, show/hide, select/deselect, mark, rebuild.
//
// Temporary host lists are built with list_add_item_head, so they hold the layer's members in
// the reverse of the walk's order, and are freed before the action returns.
#include <cstdlib>
#include <cstring>
#include <new>

#include "layers/forest_walk.h"
#include "layers/layer_marker.h"
#include "layers/layer_table.h"
#include "layers/layer_walks.h"
#include "layers/move_undo.h"
#include "layers/visibility_undo.h"

namespace {

bool is_layer(int layer) {
    return layer >= 0 && layer < LAYER_COUNT;
}

bool in_object_or_group_mode() {
    const int mode = ac_get_select_mode();
    return mode == 0 || mode == 1;
}

// Running out of memory is told to the user, so that a half-done action is never taken for a
// done one.
void report_out_of_memory(const char *what_was_not_done) {
    windows_message_dialog(what_was_not_done);
}

// A copy of text from malloc, or null when memory ran out.
char *copy_text(const char *text) {
    const std::size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(length));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

// Two data texts alike, null (no text) alike only with null.
bool same_text(const char *a, const char *b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

}  // namespace

void LayerTable::move_selection_to_layer(int layer) {
    if (!in_object_or_group_mode()) {
        windows_message_dialog("layer : cannot add objects to layer while not in object/group mode");
        return;
    }
    if (!is_layer(layer))
        layer = 0;

    // Every selected object and everything below it; an object reached twice is counted twice.
    // Each assignment is noted in the step that undoes the move, with the data text it changed.
    int moved = 0;
    bool complete = true;
    auto *record = new (std::nothrow) LayerMoveUndoable();
    bool recorded = record != nullptr;
    List *selection = ac_selection_get_objects();
    {
        ForestWalk walk(selection);
        assign_ahead(
            [&walk, layer](Assignment &next) {
                next.object = walk.next();
                next.layer = layer;
                return next.object != nullptr;
            },
            [this, &complete, &moved, &recorded, record](const Assignment &move) {
                const int before = layer_of(move.object);
                char *text_before = nullptr;
                // Only a live object's marker is written, and only a marker of another layer (or
                // none) changes its text.
                bool text_may_change = false;
                if (recorded && use_data_ && is_live(move.object)) {
                    const char *text = ac_object_get_data(move.object);
                    text_may_change = parse_marker(text) != move.layer;
                    if (text_may_change && text != nullptr) {
                        text_before = copy_text(text);
                        recorded = text_before != nullptr;
                    }
                }
                complete = assign(move.layer, move.object) && complete;
                // One look-up tells both whether it got there and what the record notes.
                const int after = layer_of(move.object);
                if (after == move.layer)
                    ++moved;
                if (recorded) {
                    const char *text_after = text_may_change ? ac_object_get_data(move.object) : nullptr;
                    const bool text_changed = text_may_change && !same_text(text_before, text_after);
                    recorded =
                        record->note(move.object, before, after, text_changed, text_before, text_after);
                }
                std::free(text_before);
            });
        complete = complete && !walk.incomplete();
    }
    list_free(&selection);
    display_message("layer : moved %d objects to layer %d", moved, layer);
    if (!complete)
        report_out_of_memory("layer : out of memory: not every selected object was moved or marked");
    // One step, once the move is done; nothing selected, nothing to undo.
    if (recorded && record != nullptr && record->size() > 0) {
        add_undoable("Move to layer", record);
        return;
    }
    const bool unrecorded = !recorded;
    delete record;
    if (unrecorded)
        report_out_of_memory("layer : out of memory: the move cannot be undone");
}

void LayerTable::set_layer_visibility(int layer, bool show) {
    if (!is_layer(layer))
        return;
    List *members = nullptr;
    walk_members(layer, [&members](HostObject *object) { list_add_item_head(&members, object); });
    if (members == nullptr)
        return;

    // The host performs the record at once and owns it from here on.
    auto *record = new (std::nothrow) LayerVisibilityUndoable(members, show, layer);
    if (record != nullptr)
        add_undoable(show ? "Show layer" : "Hide layer", record);
    else
        report_out_of_memory(show ? "layer : out of memory: the layer could not be shown"
                                  : "layer : out of memory: the layer could not be hidden");
    list_free(&members);
}

void LayerTable::select_layer(int layer, bool select) {
    if (!is_layer(layer))
        return;
    // The step is recorded before anything changes, even for a layer with no live member.
    add_undoable_change_selection("change selection");

    List *members = nullptr;
    walk_members(layer, [&members, select](HostObject *object) {
        if (select) {
            object_set_visible(object, 1);
            list_add_item_head(&members, object);
        } else {
            ac_unselect_object(object);
        }
    });
    if (members == nullptr)
        return;
    ac_selection_select_objectlist(members);
    list_free(&members);
}

void LayerTable::write_all_markers() {
    // While the markers prove membership, every member carries its marker already: the walk
    // only drops the nodes whose objects do not, which may be objects of another scene that took
    // over a member's handle. Writing into those would put them into a layer nobody put them in.
    if (markers_prove_membership()) {
        walk_side_by_side([this](const LayerNode *node) { return is_member(node); }, [](HostObject *, int) {},
                          [this](LayerNode *node) { remove_node(node->layer, node); });
        return;
    }

    // The members are written a batch at a time: each batch asks the host for its texts one
    // after another and asks for their memory before reading any, so that the memory reads for
    // objects scattered over a large scene overlap instead of coming one after another. Each
    // member still sees the same calls as write_marker makes; writing one member's text leaves
    // every other member's alone. The layers are walked side by side, so that the texts come in
    // the scene's order when the table was made from it.
    constexpr int kBatch = 8;
    bool complete = true;
    Assignment batch[kBatch];
    int count = 0;
    const auto write_batch = [this, &batch, &count, &complete] {
        char *texts[kBatch];
        bool live[kBatch];
        for (int at = 0; at < count; ++at) {
            live[at] = is_live(batch[at].object);
            texts[at] = live[at] ? ac_object_get_data(batch[at].object) : nullptr;
            prefetch(texts[at]);
        }
        for (int at = 0; at < count; ++at) {
            if (live[at])
                complete = record_marker(batch[at].object, texts[at], batch[at].layer) && complete;
        }
        count = 0;
    };
    walk_side_by_side([this](const LayerNode *node) { return is_member(node); },
                      [&batch, &count, &write_batch](HostObject *object, int layer) {
                          batch[count++] = Assignment{object, layer};
                          if (count == kBatch)
                              write_batch();
                      },
                      [this](LayerNode *node) { remove_node(node->layer, node); });
    write_batch();
    // Once every member carries its marker, the markers are the membership. Until then (memory
    // ran out for some text) the handles still are, and the next try writes them all again.
    if (use_data_ && complete)
        marking_pending_ = false;
    if (!complete)
        report_out_of_memory("layer : out of memory: not every member's layer was written to its data");
}

void LayerTable::rebuild_from_scene(HostObject *root) {
    // With the markers as the membership, a member without one is none: the layers are made
    // from the markers alone.
    if (markers_prove_membership())
        forget_members();
    bool complete = true;
    ForestWalk walk(ac_object_get_childrenlist(root));
    assign_ahead(
        [this, &walk](Assignment &next) {
            for (HostObject *object = walk.next(); object != nullptr; object = walk.next()) {
                const int layer = read_marker(object);
                if (is_layer(layer)) {
                    next = Assignment{object, layer};
                    return true;
                }
            }
            return false;
        },
        [this, &complete](const Assignment &marked) {
            complete = assign(marked.layer, marked.object) && complete;
        });
    if (!complete || walk.incomplete())
        report_out_of_memory("layer : out of memory: not every marked object was put back in its layer");
}
