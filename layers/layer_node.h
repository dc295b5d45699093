// One membership entry of the layer table.
#pragma once

#include <cstdint>

#include "host/host.h"

// Owned by the table (allocated from its pool). The layer actions walk a layer from its head
// along next, reading each node's object.
struct LayerNode {
    LayerNode *prev = nullptr;
    LayerNode *next = nullptr;
    HostObject *object = nullptr;
    int layer = -1;             // the layer whose list holds the node
    std::uint32_t pool_id = 0;  // the node's number in the table's pool; fixed for its life
};

// Starts loading node's cache line without waiting for it. A walk of one layer reaches a node in
// ten of the pool's, so every step would otherwise wait for memory: asking one node ahead lets the
// next load overlap the host calls made for the current member. Null is harmless.
inline void prefetch_node(const LayerNode *node) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(node);
#else
    static_cast<void>(node);
#endif
}
