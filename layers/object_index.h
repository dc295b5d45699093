// The layer table's index: from an object handle to the node that makes it a member.
//
// An open-addressing hash table: linear probing, a power-of-two number of slots at most 70%
// full, backward-shift deletion (no tombstones, so lookups never slow down after many removals).
// A slot is eight bytes: the upper half of the object's hash and the node's pool number. The
// hash places entries when the slots grow and rejects nearly every non-matching entry of a probe
// without reading its node, so a probe reads the slot array only, and the node it finds.
// The index owns its slots, never the nodes. Allocation never throws: growth that cannot
// allocate leaves the index as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

struct LayerNode;
class NodePool;

class ObjectIndex {
public:
    // The index resolves pool numbers through pool, which must outlive it.
    explicit ObjectIndex(const NodePool &pool) : pool_(pool) {}
    ~ObjectIndex();  // frees the slots, not the nodes
    ObjectIndex(const ObjectIndex &) = delete;
    ObjectIndex &operator=(const ObjectIndex &) = delete;

    // The node indexed under object, or null.
    LayerNode *find(const HostObject *object) const;

    // Makes sure one more node fits without passing the load limit, growing the slots if need
    // be; false (and nothing changed) when the larger slot array could not be allocated.
    bool make_room_for_one();

    // Indexes node (from the pool) under node->object. Call make_room_for_one first; the object
    // must not be indexed yet. The caller keeps the node.
    void insert(const LayerNode *node);

    // Starts loading the slot where a lookup of object begins, without waiting for it: a caller
    // that knows the next few objects it will look up asks for them first, so that their cache
    // misses overlap. Changes nothing.
    void prefetch(const HostObject *object) const;

    // Drops the entry for object, if any. Never allocates.
    void erase(const HostObject *object);
    // Drops every entry, keeping the slots for the next entries. Never allocates.
    void clear();

    std::size_t size() const { return size_; }

private:
    using Slot = std::uint64_t;  // 0: empty; else hash tag << 32 | (pool id + 1)

    std::size_t home_of(Slot slot) const;
    // The slot holding object's entry, or the empty slot where its probe ended.
    std::size_t probe(const HostObject *object) const;
    void place(Slot slot);

    const NodePool &pool_;
    Slot *slots_ = nullptr;     // from calloc
    std::size_t capacity_ = 0;  // zero or a power of two
    unsigned shift_ = 32;       // home slot = tag >> shift_ (32 - log2 capacity)
    std::size_t size_ = 0;
};
