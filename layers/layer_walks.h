// How the layer table walks its members: the templates behind the layer actions.
//
// Every walk starts with a census (take_census), which learns from one walk of the scene which
// nodes are members and removes the rest, so the walk itself asks the host nothing about them; a
// node the census could not settle (memory ran out for its walk) is passed by.
// Include this only where the walks are used: the actions' sources.
#pragma once

#include "layers/layer_table.h"
#include "layers/prefetch.h"

template <typename Visit> void LayerTable::walk_members(int layer, Visit visit) {
    take_census(1U << layer, true);
    for (LayerNode *node = heads[layer]; node != nullptr; node = node->next) {
        // Nodes are mostly in order in memory, but a member moved in from another layer keeps its
        // node where it was: asking for the one after next lets that load overlap.
        if (node->next != nullptr)
            prefetch(node->next->next);
        if (node->census == census_)
            visit(node->object);
    }
}

template <typename Member> bool LayerTable::walk_side_by_side(Member member) {
    const bool saw_all = take_census(kAllLayers, true);
    LayerNode *cursors[LAYER_COUNT];
    int walking = 0;  // cursors[0..walking) are the layers with members still ahead
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (heads[layer] != nullptr)
            cursors[walking++] = heads[layer];
    }
    while (walking > 0) {
        for (int at = 0; at < walking;) {
            LayerNode *node = cursors[at];
            if (node->next != nullptr)
                prefetch(node->next->next);
            if (node->census == census_)
                member(node->object, static_cast<int>(node->layer));
            if (node->next != nullptr)
                cursors[at++] = node->next;
            else
                cursors[at] = cursors[--walking];  // this layer is done: the last one takes its place
        }
    }
    return saw_all;
}
