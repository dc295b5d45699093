// The layer table's nodes, handed out from blocks and named by small numbers.
//
// A scene of a million objects means a million members: one heap block per member would spend
// more on the allocator's bookkeeping than on the nodes. The pool carves nodes from blocks of
// a fixed size and keeps released nodes on a free list for reuse; the blocks go back to the heap
// only when the pool is destroyed. Each node has a number (its pool_id) from which the pool finds
// it again in constant time, so that the index can hold four-byte numbers instead of pointers.
// Allocation never throws: an exhausted heap gives a null node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layers/layer_node.h"

class NodePool {
public:
    NodePool() = default;
    // Frees every block, and so every node handed out: the pool's owner must hold none after this.
    ~NodePool();
    NodePool(const NodePool &) = delete;
    NodePool &operator=(const NodePool &) = delete;

    // A node with every field cleared but its pool_id, owned by the pool (give it back with
    // release); null when a new block was needed and could not be allocated.
    LayerNode *allocate();

    // Takes back a node allocate() handed out; the caller must not touch it afterwards.
    void release(LayerNode *node);

    // The node numbered id; id must be one allocate() handed out.
    LayerNode *node(std::uint32_t id) const { return blocks_[id / kBlockNodes] + id % kBlockNodes; }

private:
    // Small enough that a small table wastes little, large enough that the allocator's overhead
    // and the block list vanish beside the nodes.
    static constexpr std::uint32_t kBlockNodes = 256;

    bool add_block();

    LayerNode **blocks_ = nullptr;  // from malloc, block_capacity_ entries
    std::size_t block_count_ = 0;
    std::size_t block_capacity_ = 0;
    std::uint32_t next_unused_ = 0;   // the first id never handed out
    LayerNode *free_list_ = nullptr;  // released nodes, linked through next
};
