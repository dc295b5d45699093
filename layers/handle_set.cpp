// The slots of a HandleSet.
#include "layers/handle_set.h"

#include <cstdlib>

#include "layers/prefetch.h"

HandleSet::~HandleSet() {
    std::free(slots_);
}

bool HandleSet::allocate(std::size_t count) {
    // At most half full: a set lives for one walk, and every object of the scene probes it.
    std::size_t capacity = 16;
    unsigned shift = 28;
    while (capacity < 2 * count) {
        capacity *= 2;
        --shift;
    }
    slots_ = static_cast<Slot *>(std::calloc(capacity, sizeof(Slot)));
    if (slots_ == nullptr)
        return false;
    mask_ = capacity - 1;
    shift_ = shift;
    return true;
}

void HandleSet::place(const HostObject *handle, std::size_t position) {
    const std::uint32_t tag = handle_tag(handle);
    std::size_t at = tag >> shift_;
    while (slots_[at] != 0)
        at = (at + 1) & mask_;
    slots_[at] = static_cast<Slot>(tag) << 32 | static_cast<Slot>(position + 1);
}

void HandleSet::prefetch(const HostObject *handle) const {
    if (slots_ != nullptr)
        ::prefetch(&slots_[handle_tag(handle) >> shift_]);
}
