// One membership entry of the layer table.
#pragma once

#include <cstdint>

#include "host/host.h"

constexpr int LAYER_COUNT = 10;

// Owned by the table (allocated from its pool). The layer actions walk a layer from its head
// along next, reading each node's object.
struct LayerNode {
    LayerNode *prev = nullptr;
    LayerNode *next = nullptr;
    HostObject *object = nullptr;
    int layer = -1;             // the layer whose list holds the node
    std::uint32_t pool_id = 0;  // the node's number in the table's pool; fixed for its life
};
