// Asking for memory before it is read.
#pragma once

// Starts loading the cache line at address without waiting for it, so that the load overlaps
// whatever is done meanwhile. Nothing is read: any address is harmless, null included.
inline void prefetch(const void *address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}
