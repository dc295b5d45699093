// Open addressing with linear probing over tagged pool numbers.
#include "layers/object_index.h"

#include <cstdlib>
#include <cstring>

#include "layers/handle_hash.h"
#include "layers/layer_node.h"
#include "layers/node_pool.h"
#include "layers/prefetch.h"

namespace {

constexpr std::size_t kFirstCapacity = 16;
constexpr unsigned kFirstShift = 28;  // 32 - log2(kFirstCapacity)

// At most 7 of every 10 slots in use: past that, linear probing's clusters grow quickly.
bool over_load_limit(std::size_t entries, std::size_t capacity) {
    return entries * 10 > capacity * 7;
}

// The index places and tells entries apart by the handle's tag.
std::uint32_t tag_of(const HostObject *object) {
    return handle_tag(object);
}

std::uint32_t tag_in(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot >> 32);
}

std::uint32_t pool_id_in(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot) - 1;
}

}  // namespace

ObjectIndex::~ObjectIndex() {
    std::free(slots_);
}

std::size_t ObjectIndex::home_of(Slot slot) const {
    return tag_in(slot) >> shift_;
}

std::size_t ObjectIndex::probe(const HostObject *object) const {
    const std::uint32_t tag = tag_of(object);
    const std::size_t mask = capacity_ - 1;
    for (std::size_t at = tag >> shift_;; at = (at + 1) & mask) {
        const Slot slot = slots_[at];
        if (slot == 0)
            return at;
        if (tag_in(slot) == tag && pool_.node(pool_id_in(slot))->object == object)
            return at;
    }
}

LayerNode *ObjectIndex::find(const HostObject *object) const {
    if (size_ == 0)
        return nullptr;
    const Slot slot = slots_[probe(object)];
    return slot == 0 ? nullptr : pool_.node(pool_id_in(slot));
}

void ObjectIndex::prefetch(const HostObject *object) const {
    if (capacity_ == 0)
        return;
    ::prefetch(&slots_[tag_of(object) >> shift_]);
}

void ObjectIndex::place(Slot slot) {
    const std::size_t mask = capacity_ - 1;
    std::size_t at = home_of(slot);
    while (slots_[at] != 0)
        at = (at + 1) & mask;
    slots_[at] = slot;
}

bool ObjectIndex::make_room_for_one() {
    if (capacity_ != 0 && !over_load_limit(size_ + 1, capacity_))
        return true;
    // The tag's 32 bits name the home slot: no more slots than that.
    if (shift_ == 0)
        return false;
    const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    auto *grown = static_cast<Slot *>(std::calloc(capacity, sizeof(Slot)));
    if (grown == nullptr)
        return false;
    Slot *old_slots = slots_;
    const std::size_t old_capacity = capacity_;
    slots_ = grown;
    capacity_ = capacity;
    shift_ = old_capacity == 0 ? kFirstShift : shift_ - 1;
    for (std::size_t at = 0; at < old_capacity; ++at) {
        if (old_slots[at] != 0)
            place(old_slots[at]);
    }
    std::free(old_slots);
    return true;
}

void ObjectIndex::insert(const LayerNode *node) {
    place(static_cast<Slot>(tag_of(node->object)) << 32 | (static_cast<Slot>(node->pool_id) + 1));
    ++size_;
}

void ObjectIndex::erase(const HostObject *object) {
    if (size_ == 0)
        return;
    std::size_t hole = probe(object);
    if (slots_[hole] == 0)
        return;
    --size_;

    // Backward shift: every later entry of the cluster whose probe passed the hole moves into
    // it, so that no lookup meets an empty slot before its entry.
    const std::size_t mask = capacity_ - 1;
    for (std::size_t at = (hole + 1) & mask; slots_[at] != 0; at = (at + 1) & mask) {
        // The distance from the entry's home to it, against that from the hole to it, wrapping.
        if (((at - home_of(slots_[at])) & mask) >= ((at - hole) & mask)) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole] = 0;
}

void ObjectIndex::clear() {
    if (slots_ != nullptr)
        std::memset(slots_, 0, capacity_ * sizeof(Slot));
    size_ = 0;
}
