// The little of a C++ runtime the plug-in needs when it is built for the Microsoft C++ ABI without
// Microsoft's libraries (see "Building for Windows" in README.md): the DLL's entry point, which runs the
// constructors of objects with static storage and, at unload, what was registered with atexit; the allocation
// functions the plug-in calls, over the Universal C Runtime's malloc and free; std::nothrow; _purecall;
// _fltused.
//
// The plug-in is single-threaded (the host calls it from its interface thread only), and it is
// compiled with -fno-threadsafe-statics, so no guard functions for local statics are needed.
#include <cstdlib>
#include <new>

extern "C" {

// The linker marks a module that uses floating point by this symbol's presence.
int _fltused = 0;

// Called through a vtable slot whose function is pure virtual: a fault, never a normal path.
int __cdecl _purecall(void) {
    std::abort();
}

}  // extern "C"

namespace std {
const nothrow_t nothrow{};
}  // namespace std

// ---------------------------------------------------------------------------------------------
// Allocation. Every new-expression of the plug-in is new (std::nothrow), and it handles the null.
// Built here (clang 14 for the Microsoft ABI, -fno-exceptions, no sized deallocation), the code the
// compiler makes calls only operator delete(void *), from the deleting destructors (??_G), and
// operator delete[](void *), from delete[]. Nothing calls the throwing operator new or new[] (a
// deleting destructor calls delete, never new), the sized deletes, or the no-throw deletes (those run
// only when a constructor throws), so none of them is defined: a plain new-expression in the plug-in
// fails to link instead of shipping a path nothing has run.

void *operator new(size_t size, const std::nothrow_t &) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void *block) noexcept {
    std::free(block);
}

void operator delete[](void *block) noexcept {
    std::free(block);
}

// ---------------------------------------------------------------------------------------------
// Constructors and destructors of objects with static storage.

namespace {

using StaticInitializer = void (*)(void);

// The compiler puts a pointer to each translation unit's initializer in section .CRT$XCU; the
// linker sorts the .CRT$XC* sections by name, so these two bracket all of them.
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const StaticInitializer first_initializer = nullptr;
__declspec(allocate(".CRT$XCZ")) const StaticInitializer last_initializer = nullptr;

// The destructors registered through atexit, run in reverse order when the module is unloaded.
constexpr int kMaxExitFunctions = 64;
StaticInitializer exit_functions[kMaxExitFunctions];
int exit_function_count = 0;

void run_static_initializers() {
    for (const StaticInitializer *at = &first_initializer + 1; at < &last_initializer; ++at) {
        if (*at != nullptr)
            (*at)();
    }
}

void run_exit_functions() {
    while (exit_function_count > 0)
        exit_functions[--exit_function_count]();
}

constexpr unsigned long kProcessDetach = 0;
constexpr unsigned long kProcessAttach = 1;

}  // namespace

extern "C" {

// In a DLL, atexit registers with the module, not the process: what is registered runs when the
// module is unloaded. Returns 0 when registered, non-zero when the table is full.
int __cdecl atexit(StaticInitializer function) {
    if (exit_function_count == kMaxExitFunctions)
        return 1;
    exit_functions[exit_function_count++] = function;
    return 0;
}

// The DLL's entry point (lld-link /entry). Returns non-zero: the module always loads.
int __stdcall layer_dll_entry(void *, unsigned long reason, void *) {
    if (reason == kProcessAttach)
        run_static_initializers();
    else if (reason == kProcessDetach)
        run_exit_functions();
    return 1;
}

}  // extern "C"
