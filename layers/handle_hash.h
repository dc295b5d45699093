// Hashing object handles, for the tables that look objects up by handle.
#pragma once

#include <cstdint>

#include "host/host.h"

// Handles may be small sequential integers (as a stand-in host hands out) or aligned addresses
// (as a real one does): either way their low bits say little. The 64-bit finaliser of
// MurmurHash3 spreads every input bit over the whole word; its upper half is the tag a table
// places the handle by and tells most other handles from it by.
inline std::uint32_t handle_tag(const HostObject *object) {
    auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return static_cast<std::uint32_t>(key >> 32);
}
