// Block allocation of layer nodes with a free list.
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

bool NodePool::add_block() {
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
    blocks_[block_count_++] = block;
    return true;
}

LayerNode *NodePool::allocate() {
    if (free_list_ != nullptr) {
        LayerNode *node = free_list_;
        free_list_ = node->next;
        const std::uint32_t id = node->pool_id;
        new (node) LayerNode();
        node->pool_id = id;
        return node;
    }
    // The index keeps id + 1 in 32 bits: the last id is never handed out.
    if (next_unused_ == UINT32_MAX - 1)
        return nullptr;
    if (next_unused_ == block_count_ * kBlockNodes && !add_block())
        return nullptr;
    const std::uint32_t id = next_unused_++;
    LayerNode *node = new (blocks_[id / kBlockNodes] + id % kBlockNodes) LayerNode();
    node->pool_id = id;
    return node;
}

void NodePool::release(LayerNode *node) {
    if (node == nullptr)
        return;
    // Cleared, so that a stale pointer to it names no object and no neighbours.
    node->prev = nullptr;
    node->object = nullptr;
    node->layer = -1;
    node->next = free_list_;
    free_list_ = node;
}
