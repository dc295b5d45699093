// How the layer table walks its members: the templates behind the layer actions.
//
// Every walk asks the host about each member before it acts on it (is it live, and, while the
// markers prove membership, does it carry its layer's marker) and drops the nodes that fail.
// The host's answers for a large scene come from memory scattered over the whole scene, so the
// walks ask for what they will read a little ahead (prefetch), and do what touches the index a
// few items late (LateQueue), so that those reads overlap instead of coming one after another.
// Include this only where the walks are used: the table's own sources.
#pragma once

#include "layers/late_queue.h"
#include "layers/layer_marker.h"
#include "layers/layer_table.h"
#include "layers/prefetch.h"

template <typename Visit> void LayerTable::walk_members(int layer, Visit visit) {
    // A batch of members at a time: while the markers prove membership, each member's data text is
    // read, and the texts of a large scene lie anywhere in memory. Asking the host for a batch's
    // texts one after another, and for their memory before reading any, lets those reads overlap
    // instead of coming one after another.
    constexpr int kBatch = 8;
    const bool by_marker = markers_prove_membership();
    LayerNode *batch[kBatch];
    const char *texts[kBatch];
    bool live[kBatch];
    for (LayerNode *node = heads[layer]; node != nullptr;) {
        int count = 0;
        for (; node != nullptr && count < kBatch; node = node->next) {
            // Nodes are mostly in order in memory, but a member moved in from another layer keeps
            // its node where it was: asking for the one after next lets that load overlap.
            if (node->next != nullptr)
                prefetch(node->next->next);
            batch[count] = node;
            live[count] = is_live(node->object);
            texts[count] = live[count] && by_marker ? ac_object_get_data(node->object) : nullptr;
            prefetch(texts[count]);
            ++count;
        }
        // node is the first one after the batch: removing any of the batch leaves it as it is.
        for (int at = 0; at < count; ++at) {
            const bool member = live[at] && (!by_marker || parse_marker(texts[at]) == layer);
            if (member)
                visit(batch[at]->object);
            else
                remove_node(layer, batch[at]);
        }
    }
}

template <typename IsMember, typename Member, typename Other>
void LayerTable::walk_side_by_side(IsMember is_member_now, Member member, Other other) {
    LayerNode *cursors[LAYER_COUNT];
    int walking = 0;  // cursors[0..walking) are the layers with members still ahead
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (heads[layer] != nullptr)
            cursors[walking++] = heads[layer];
    }
    while (walking > 0) {
        for (int at = 0; at < walking;) {
            LayerNode *node = cursors[at];
            LayerNode *next = node->next;
            if (next != nullptr)
                prefetch(next->next);
            if (is_member_now(node))
                member(node->object, node->layer);
            else
                other(node);
            if (next != nullptr)
                cursors[at++] = next;
            else
                cursors[at] = cursors[--walking];  // this layer is done: the last one takes its place
        }
    }
}

template <typename Next, typename Take> void LayerTable::assign_ahead(Next next, Take take) {
    LateQueue<Assignment, 8> waiting;
    for (Assignment produced; next(produced);) {
        index.prefetch(produced.object);
        waiting.push(produced, take);
    }
    waiting.drain(take);
}
