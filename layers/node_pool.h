// The layer table's nodes, handed out from blocks and named by small numbers.
//
// A scene of a million objects means a million members: one heap block per member would spend
// more on the allocator's bookkeeping than on the nodes. The pool carves nodes from blocks of
// a fixed size and keeps released nodes on free lists for reuse; the blocks go back to the heap
// only when the pool is destroyed. Each node has a number (its pool_id) from which the pool finds
// it again in constant time, so that the index can hold four-byte numbers instead of pointers.
//
// Each layer takes its nodes from blocks of its own, so that a walk over one layer reads memory
// in order, a block at a time, instead of picking one node out of every few cache lines it loads
// (the layers of a scene are assigned interleaved). A member moved to another layer keeps its
// node where it is. Whatever a layer's blocks hold spare, nodes released by any layer are used
// before a new block is made, so the pool never holds more than the largest number of members
// the table had at once, plus a part-filled block a layer.
//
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

    // A node for layer (0..LAYER_COUNT-1) with every field cleared but its pool_id, owned by the
    // pool (give it back with release); null when a new block was needed and could not be
    // allocated.
    LayerNode *allocate(int layer);

    // Takes back a node allocate() handed out; the caller must not touch it afterwards. The node's
    // layer field says whose free list it joins.
    void release(LayerNode *node);

    // The node numbered id; id must be one allocate() handed out.
    LayerNode *node(std::uint32_t id) const { return blocks_[id / kBlockNodes] + id % kBlockNodes; }

private:
    // A page of nodes: small enough that ten part-filled blocks waste little, large enough that
    // the allocator's overhead and the block list vanish beside the nodes.
    static constexpr std::uint32_t kBlockNodes = 128;

    // What a layer draws on: the unused tail of its newest block, and the nodes released from it.
    struct Supply {
        std::uint32_t next_unused = 0;   // the first id of that tail ...
        std::uint32_t end = 0;           // ... and one past its last
        LayerNode *free_list = nullptr;  // linked through next
    };

    static LayerNode *take_free(Supply &supply);
    bool add_block(Supply &supply);

    LayerNode **blocks_ = nullptr;  // from malloc, block_capacity_ entries
    std::size_t block_count_ = 0;
    std::size_t block_capacity_ = 0;
    Supply supplies_[LAYER_COUNT];
};
