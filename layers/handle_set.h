// Which of a list of handles the scene holds, learnt from one walk of the scene.
//
// An undo record keeps the objects it changed; when the host undoes it, some may have been
// deleted since. Rather than asking the host about each (see scene_scan.h), the record puts its
// handles in a HandleSet for the time of the undo, walks the scene once, and marks each handle the
// walk meets. Open addressing with linear probing: a slot is eight bytes, the handle's tag and
// its position in the caller's list, so a probe rejects nearly every other handle without
// reading the list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

class HandleSet {
public:
    HandleSet() = default;
    ~HandleSet();
    HandleSet(const HandleSet &) = delete;
    HandleSet &operator=(const HandleSet &) = delete;

    // Takes handle_at(0 .. count-1) in. False when memory ran out (the set is then empty). The
    // handles must be distinct; count below 2^32.
    template <typename HandleAt> bool build(std::size_t count, HandleAt handle_at);

    // True when handle is one of the set's.
    template <typename HandleAt> bool contains(const HostObject *handle, HandleAt handle_at) const {
        return find(handle, handle_at) != kNone;
    }

    // Calls met(position) for the position of every handle of the set that the scene holds, in
    // the scene's order. False when the walk could not see the whole scene (memory ran out):
    // handles not met may then be in the scene all the same.
    template <typename HandleAt, typename Met> bool meet_in_scene(HandleAt handle_at, Met met) const;

private:
    using Slot = std::uint64_t;  // 0: empty; else tag << 32 | (position + 1)
    static constexpr std::size_t kNone = ~std::size_t{0};

    bool allocate(std::size_t count);
    void place(const HostObject *handle, std::size_t position);
    // The position of handle, or kNone.
    template <typename HandleAt> std::size_t find(const HostObject *handle, HandleAt handle_at) const;
    void prefetch(const HostObject *handle) const;

    Slot *slots_ = nullptr;  // from calloc
    std::size_t mask_ = 0;   // capacity - 1
    unsigned shift_ = 32;    // home slot = tag >> shift_
};

// ---------------------------------------------------------------------------------------------

#include "layers/handle_hash.h"
#include "layers/scene_scan.h"

template <typename HandleAt> bool HandleSet::build(std::size_t count, HandleAt handle_at) {
    if (!allocate(count))
        return false;
    // The slots of a large set lie anywhere in memory: each is asked for a few handles ahead.
    constexpr std::size_t kSlotsAhead = 8;
    for (std::size_t position = 0; position < count; ++position) {
        if (position + kSlotsAhead < count)
            prefetch(handle_at(position + kSlotsAhead));
        place(handle_at(position), position);
    }
    return true;
}

template <typename HandleAt> std::size_t HandleSet::find(const HostObject *handle, HandleAt handle_at) const {
    if (slots_ == nullptr)
        return kNone;
    const std::uint32_t tag = handle_tag(handle);
    for (std::size_t at = tag >> shift_;; at = (at + 1) & mask_) {
        const Slot slot = slots_[at];
        if (slot == 0)
            return kNone;
        const std::size_t position = static_cast<std::uint32_t>(slot) - std::size_t{1};
        if (static_cast<std::uint32_t>(slot >> 32) == tag && handle_at(position) == handle)
            return position;
    }
}

template <typename HandleAt, typename Met> bool HandleSet::meet_in_scene(HandleAt handle_at, Met met) const {
    return scan_scene([this](const HostObject *object) { prefetch(object); },
                      [this, &handle_at, &met](const HostObject *object) {
                          const std::size_t position = find(object, handle_at);
                          if (position != kNone)
                              met(position);
                          return true;
                      });
}
