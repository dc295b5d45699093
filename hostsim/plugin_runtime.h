// The plug-in's C runtime as the host must meet it: the heap of the blocks the plug-in frees with
// free() (the selection snapshots), and its standard output buffer.
//
// On Linux the plug-in and the host share one C library. On Windows the plug-in (built for the
// Microsoft ABI) uses the Universal C Runtime, ucrtbase.dll, as a host built with Visual C++
// does; the Windows stand-in host's own code is built by MinGW-w64 against msvcrt.dll, whose
// heap and output buffers are others. So there these functions reach ucrtbase.dll itself.
#pragma once

#include <cstddef>

namespace hostsim {

// A block of size bytes (at least one) from the heap the plug-in's free() returns blocks to.
// Running out of memory is fatal, as it would be for the host itself.
void *allocate_for_plugin_free(std::size_t size);

// Writes out what the plug-in printed to standard output and the C runtime still buffers.
void flush_plugin_output();

// Makes standard output write line ends as they are, on the host's side and the plug-in's, so a
// transcript is the same byte for byte on every platform (Windows' text mode would add a CR).
void use_binary_output();

}  // namespace hostsim
