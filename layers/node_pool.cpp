// Block allocation of layer nodes, a supply of blocks and released nodes for each layer.
#include "layers/node_pool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "layers/layer_node.h"

NodePool::~NodePool() {
    for (std::size_t block = 0; block < block_count_; ++block)
        std::free(blocks_[block]);
    std::free(blocks_);
}

LayerNode *NodePool::take_free(Supply &supply) {
    LayerNode *node = supply.free_list;
    if (node == nullptr)
        return nullptr;
    supply.free_list = node->next;
    const std::uint32_t id = node->pool_id;
    new (node) LayerNode();
    node->pool_id = id;
    return node;
}

bool NodePool::add_block(Supply &supply) {
    // The index keeps id + 1 in 32 bits: every id stays below UINT32_MAX - 1.
    constexpr std::size_t kMostBlocks = (UINT32_MAX - 1) / kBlockNodes;
    if (block_count_ == kMostBlocks)
        return false;
    if (block_count_ == block_capacity_) {
        const std::size_t capacity = block_capacity_ == 0 ? 8 : block_capacity_ * 2;
        // An array of block pointers: a pointer's size is the element size.
        // NOLINTNEXTLINE(bugprone-sizeof-expression)
        auto *grown = static_cast<LayerNode **>(std::realloc(blocks_, capacity * sizeof(LayerNode *)));
        if (grown == nullptr)
            return false;
        blocks_ = grown;
        block_capacity_ = capacity;
    }
    auto *block = static_cast<LayerNode *>(std::malloc(kBlockNodes * sizeof(LayerNode)));
    if (block == nullptr)
        return false;
    supply.next_unused = static_cast<std::uint32_t>(block_count_ * kBlockNodes);
    supply.end = supply.next_unused + kBlockNodes;
    blocks_[block_count_++] = block;
    return true;
}

LayerNode *NodePool::allocate(int layer) {
    Supply &own = supplies_[layer];
    if (LayerNode *node = take_free(own))
        return node;
    if (own.next_unused == own.end) {
        // Nodes another layer released come before a new block: they are memory held already.
        for (Supply &other : supplies_) {
            if (LayerNode *node = take_free(other))
                return node;
        }
        if (!add_block(own))
            return nullptr;
    }
    const std::uint32_t id = own.next_unused++;
    LayerNode *node = new (blocks_[id / kBlockNodes] + id % kBlockNodes) LayerNode();
    node->pool_id = id;
    return node;
}

void NodePool::release(LayerNode *node) {
    if (node == nullptr)
        return;
    Supply &supply = supplies_[node->layer >= 0 && node->layer < LAYER_COUNT ? node->layer : 0];
    // Cleared, so that a stale pointer to it names no object and no neighbours.
    node->prev = nullptr;
    node->object = nullptr;
    node->layer = -1;
    node->census = 0;
    node->visited = 0;
    node->next = supply.free_list;
    supply.free_list = node;
}
