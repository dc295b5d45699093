// What the stand-in host's Microsoft-ABI part (hostsim/undoable.cpp) needs of a C++ runtime:
// Undoable's vtable names _purecall for its pure slots, and its deleting destructor names
// operator delete. The host never makes an Undoable of its own (the class is abstract), so
// neither runs; records are deleted by the plug-in's own deleting destructors.
#include <cstdlib>

extern "C" int __cdecl _purecall(void) {
    std::abort();
}

void operator delete(void *block) noexcept {
    std::free(block);
}

void operator delete(void *block, size_t) noexcept {
    std::free(block);
}
