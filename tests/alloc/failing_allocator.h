// The allocator of the allocation-failure test program, which replaces malloc,
// calloc, realloc, free and every form of operator new and delete in that
// program (and only there).
//
// It tells the plug-in's own allocations from all others by hostsim's
// running_side(): an allocation counts as the plug-in's when the innermost
// scope is a call into the plug-in, not a host function the plug-in called.
// Armed, it makes the Nth such allocation fail (a null from malloc and the
// nothrow forms of new; std::bad_alloc from the throwing ones). It also keeps
// the addresses of the plug-in's blocks still live, for a leak check that needs
// no sanitizer; under AddressSanitizer the real work is forwarded to its
// allocator, so LSan still sees every block.
#pragma once

#include <cstddef>

namespace failing_allocator {

// From now on the plug-in's allocations are counted, and the nth (1 for the
// first) fails.
void arm(std::size_t nth);

// Stops counting; returns whether the armed failure happened.
bool disarm();

// The plug-in's allocations counted since arm().
std::size_t counted();

// Blocks the plug-in's code allocated that nobody has freed yet.
std::size_t live_plugin_blocks();

}  // namespace failing_allocator
