/*
 * Reaches the C runtime the plug-in uses. On Windows each function is looked up by name in
 * ucrtbase.dll, which is loaded once, and each caller keeps the function it found in a static;
 * elsewhere the process's own C library serves. Running out of memory ends the process.
 */
#include "hostsim/plugin_runtime.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace hostsim {

namespace {

[[noreturn]] void out_of_memory() {
    std::fputs("hostsim: out of memory\n", stderr);
    std::abort();
}

#if defined(_WIN32)
// The Universal C Runtime, loaded once; its functions by name. Null when it cannot be had.
FARPROC ucrt_function(const char *name) {
    static HMODULE ucrt = LoadLibraryA("ucrtbase.dll");
    return ucrt ? GetProcAddress(ucrt, name) : nullptr;
}

template <typename Function> Function ucrt(const char *name) {
    FARPROC found = ucrt_function(name);
    Function function = nullptr;
    static_assert(sizeof function == sizeof found, "function pointers differ in size");
    // Copying the bytes moves the address from FARPROC to the wanted function type without a cast;
    // the static_assert above keeps the two the same size.
    __builtin_memcpy(&function, &found, sizeof function);
    return function;
}
#endif

}  // namespace

void *allocate_for_plugin_free(std::size_t size) {
#if defined(_WIN32)
    static auto ucrt_malloc = ucrt<void *(*)(std::size_t)>("malloc");
    if (!ucrt_malloc) {
        std::fputs("hostsim: ucrtbase.dll has no malloc\n", stderr);
        std::abort();
    }
    // A request for zero bytes asks for one, so a null result can only mean the heap is exhausted.
    void *block = ucrt_malloc(size == 0 ? 1 : size);
#else
    void *block = std::malloc(size == 0 ? 1 : size);
#endif
    if (!block)
        out_of_memory();
    return block;
}

void flush_plugin_output() {
#if defined(_WIN32)
    static auto ucrt_fflush = ucrt<int (*)(std::FILE *)>("fflush");
    // A null stream flushes every output stream of ucrtbase, which is where the plug-in's printing
    // is buffered.
    if (ucrt_fflush)
        ucrt_fflush(nullptr);
#endif
    std::fflush(stdout);
}

void use_binary_output() {
#if defined(_WIN32)
    // Text already buffered is written out before the mode changes.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    // Descriptor 1 in ucrtbase's own table is the plug-in's standard output, which the host's
    // _setmode above does not reach.
    if (auto ucrt_setmode = ucrt<int (*)(int, int)>("_setmode"))
        ucrt_setmode(1, _O_BINARY);
#endif
}

}  // namespace hostsim
