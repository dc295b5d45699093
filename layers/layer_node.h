// One membership entry of the layer table.
#pragma once

#include <cstdint>

#include "host/host.h"

constexpr int LAYER_COUNT = 10;

// True for a layer's number, 0..LAYER_COUNT-1.
constexpr bool is_layer(int layer) {
    return layer >= 0 && layer < LAYER_COUNT;
}

// Owned by the table (allocated from its pool). The layer actions walk a layer from its head
// along next, reading each node's object. 32 bytes: a million members are common.
struct LayerNode {
    LayerNode *prev = nullptr;
    LayerNode *next = nullptr;
    HostObject *object = nullptr;
    std::uint32_t pool_id = 0;  // the node's number in the table's pool; fixed for its life
    std::int16_t layer = -1;    // the layer whose list holds the node
    // The census that last met the object in the scene (see LayerTable::take_census); 0: none
    // since the node was made or since a census missed it.
    std::uint8_t census = 0;
    // Set while a move is under way for an object the move has already put in its layer.
    std::uint8_t visited = 0;
};
static_assert(sizeof(LayerNode) <= 32, "a node stays within 32 bytes");
