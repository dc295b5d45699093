// The layer actions the dialog asks for: move, show/hide, select/deselect, mark, rebuild.
//
// Temporary host lists are built with list_add_item_head, so they hold the layer's members in
// the reverse of the walk's order, and are freed before the action returns.
#include <new>

#include "layers/forest_walk.h"
#include "layers/late_queue.h"
#include "layers/layer_locks.h"
#include "layers/layer_marker.h"
#include "layers/layer_table.h"
#include "layers/layer_walks.h"
#include "layers/messages.h"
#include "layers/move_undo.h"
#include "layers/no_layer.h"
#include "layers/scene_scan.h"
#include "layers/visibility_undo.h"

namespace {

bool in_object_or_group_mode() {
    const int mode = ac_get_select_mode();
    return mode == 0 || mode == 1;
}

// Running out of memory is told to the user, so that a half-done action is never taken for a
// done one.
void report_out_of_memory(const char *what_was_not_done) {
    warn(what_was_not_done);
}

}  // namespace

void LayerTable::move_selection_to_layer(int layer) {
    if (!in_object_or_group_mode()) {
        warn("layer : cannot add objects to layer while not in object/group mode");
        return;
    }
    if (!is_layer(layer))
        layer = 0;

    // Every selected object and everything below it; an object reached twice is counted twice,
    // but moved and noted once: the second time it is in the layer already, its marker written.
    // The objects come from the host's selection and children lists, so they are in the scene:
    // nothing is asked about them but, for the marker, their type. Each object is noted in the
    // step that undoes the move, with what writing its marker did to its data text. A member of
    // a locked layer stays where it is (its descendants go on their own account).
    int moved = 0;
    int kept = 0;
    bool complete = true;
    const LockedLayers locked = LockedLayers::now();
    auto *record = new (std::nothrow) LayerMoveUndoable(locked.mask());
    bool recorded = record != nullptr;
    List *selection = ac_selection_get_objects();
    {
        ForestWalk walk(selection);
        LateQueue<HostObject *, 8> waiting;
        const auto take = [this, layer, &locked, &complete, &moved, &kept, &recorded,
                           record](HostObject *object) {
            LayerNode *node = index.find(object);
            if (node != nullptr && node->visited != 0) {
                ++moved;
                return;
            }
            const int before = node != nullptr ? static_cast<int>(node->layer) : -1;
            if (locked.keeps(before, layer)) {
                ++kept;
                return;
            }
            // The object's type, asked once and only when it matters.
            ExcludedType excluded(object);
            MarkerChange change{MarkerChange::kNone, '\0'};
            if (!set_membership(layer, object)) {
                complete = false;
            } else if (use_data_ && !excluded()) {
                change = record_marker(object, ac_object_get_data(object), layer);
                if (change.kind == MarkerChange::kNoMemory) {
                    complete = false;
                    change.kind = MarkerChange::kNone;
                }
            }
            node = index.find(object);
            const int after = node != nullptr ? static_cast<int>(node->layer) : -1;
            if (changes_outside(before, after) && !excluded())
                count_outside(before, after);
            if (after == layer) {
                ++moved;
                node->visited = 1;
            }
            if (recorded)
                recorded = record->note(object, before, after, change);
        };
        for (HostObject *object = walk.next(); object != nullptr; object = walk.next()) {
            index.prefetch(object);
            waiting.push(object, take);
        }
        waiting.drain(take);
        complete = complete && !walk.incomplete();
    }
    list_free(&selection);
    // Moved into a locked layer, the objects leave the selection.
    unselect_locked_members(*this, locked);
    // Every object visited is in the layer now: its mark goes with one walk over the layer.
    for (LayerNode *node = heads[layer]; node != nullptr; node = node->next)
        node->visited = 0;
    tell("layer : moved %d objects to layer %d", moved, layer);
    report_kept_by_locks(kept);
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
    auto *record = new (std::nothrow) LayerVisibilityUndoable(members, show, layer, *this);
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
    // A locked layer's members never join the selection: nothing happens, no step.
    const LockedLayers locked = select ? LockedLayers::now() : LockedLayers();
    if (select && locked.layer[layer]) {
        tell("layer : layer %d is locked", layer);
        return;
    }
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
    // Selected, its members are shown: the switch says so.
    switch_state_.switches[layer] = LayerSwitch::kShown;
    unselect_locked_members(*this, locked);
}

void LayerTable::write_all_markers() {
    // While the markers prove membership, every member carries its marker already: the census
    // only drops the nodes whose objects do not, which may be objects of another scene that took
    // over a member's handle. Writing into those would put them into a layer nobody put them in.
    if (markers_prove_membership()) {
        take_census(kAllLayers, true);
        return;
    }

    // The members are written a batch at a time: each batch asks the host for its texts one
    // after another and asks for their memory before reading any, so that the memory reads for
    // objects scattered over a large scene overlap instead of coming one after another. The census
    // before the walk has asked each member's type; writing one member's text leaves every other
    // member's alone. The layers are walked side by side, so that the texts come in the scene's
    // order when the table was made from it.
    constexpr int kBatch = 8;
    bool complete = true;
    Assignment batch[kBatch];
    int count = 0;
    const auto write_batch = [&batch, &count, &complete] {
        char *texts[kBatch];
        for (int at = 0; at < count; ++at) {
            texts[at] = ac_object_get_data(batch[at].object);
            prefetch(texts[at]);
        }
        for (int at = 0; at < count; ++at)
            complete =
                record_marker(batch[at].object, texts[at], batch[at].layer).kind != MarkerChange::kNoMemory &&
                complete;
        count = 0;
    };
    const bool saw_all = walk_side_by_side([&batch, &count, &write_batch](HostObject *object, int layer) {
        batch[count++] = Assignment{object, layer};
        if (count == kBatch)
            write_batch();
    });
    write_batch();
    // Once every member carries its marker, the markers are the membership. Until then (memory
    // ran out for some text, or for the walk that found the members, which told the user) the
    // handles still are, and the next try writes them all again.
    if (use_data_ && complete && saw_all)
        marking_pending_ = false;
    if (!complete)
        report_out_of_memory("layer : out of memory: not every member's layer was written to its data");
}

void LayerTable::rebuild_from_scene(HostObject *root) {
    // With the markers as the membership, a member without one is none: the layers are made
    // from the markers alone.
    if (markers_prove_membership())
        forget_members();
    // A marked object is put in its layer without its marker being written again: the marker
    // names that layer already.
    bool complete = true;
    int marked = 0;
    NoLayerWalk outside(NoLayerWalk::Collect::kCount);
    const bool saw_all = scan_below(
        root, [this](const HostObject *object) { index.prefetch(object); },
        [this, &complete, &marked, &outside](HostObject *object, std::size_t level) {
            const int layer = read_marker(object);
            if (is_layer(layer)) {
                complete = set_membership(layer, object) && complete;
                marked += ac_object_get_type(object) != EXCLUDED_OBJECT_TYPE ? 1 : 0;
            }
            outside.meet(object, level, index.find(object) != nullptr);
            return true;
        });
    markers_read_ = marked;
    outside.finish(saw_all);
    if (saw_all && root == ac_get_world())
        no_layer_count_ = outside.count();
    if (!complete || !saw_all)
        report_out_of_memory("layer : out of memory: not every marked object was put back in its layer");
}

void LayerTable::refresh_from_scene() {
    if (total_members() == 0) {
        rebuild_from_scene(ac_get_world());
        return;
    }
    // The purge and the rebuild in one walk of the scene. Each member the walk meets is stamped
    // with the census's number; one that is no member any more is dropped first (an excluded one,
    // as the purge drops it, or, while the markers prove membership, one whose marker does not
    // name its layer), so that its marker may put it back at the layer's tail; each marked object
    // goes into its layer, stamped too. While the markers prove membership, the layers are the
    // markers in the scene's order, as rebuild_from_scene makes them: each member met goes to its
    // layer's tail. The members the walk did not meet are not in the scene: they go after it,
    // unless the walk was cut short for lack of memory (see sweep): the members it did not reach
    // then stay where they were, however the markers are read.
    const std::uint8_t census = next_census();
    const bool by_marker = markers_prove_membership();
    bool complete = true;
    int marked = 0;
    NoLayerWalk outside(NoLayerWalk::Collect::kCount);
    const auto visit = [this, census, by_marker, &complete, &marked, &outside](HostObject *object,
                                                                               std::size_t level) {
        const int layer = read_marker(object);
        marked += is_layer(layer) && ac_object_get_type(object) != EXCLUDED_OBJECT_TYPE ? 1 : 0;
        LayerNode *node = index.find(object);
        if (node != nullptr &&
            (ac_object_get_type(object) == EXCLUDED_OBJECT_TYPE || (by_marker && layer != node->layer))) {
            remove_node(node->layer, node);
            node = nullptr;
        } else if (node != nullptr && by_marker) {
            unlink(node);
            append(layer, node);
        }
        if (is_layer(layer)) {
            // A member keeps its node when it moves to another layer.
            complete = set_membership(layer, object) && complete;
            if (node == nullptr)
                node = index.find(object);
        }
        if (node != nullptr)
            node->census = census;
        outside.meet(object, level, node != nullptr);
        return true;
    };
    const bool saw_all = scan_scene([this](const HostObject *object) { index.prefetch(object); }, visit);
    markers_read_ = marked;
    outside.finish(saw_all);
    if (saw_all)
        no_layer_count_ = outside.count();
    for (int each = 0; each < LAYER_COUNT; ++each) {
        for (LayerNode *node = heads[each]; node != nullptr;) {
            LayerNode *next = node->next;
            if (node->census != census)
                sweep(node, true, saw_all, true);
            node = next;
        }
    }
    if (!complete || !saw_all)
        report_out_of_memory("layer : out of memory: not every marked object was put back in its layer");
}
