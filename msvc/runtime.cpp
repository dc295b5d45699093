// The little of a C++ runtime the plug-in needs when it is built for the Microsoft C++ ABI without
// Microsoft's libraries (see "Building for Windows" in README.md): the DLL's entry point, which runs the
// constructors of objects with static storage and, at unload, what was registered with atexit; the allocation
// functions the plug-in calls, over the Universal C Runtime's malloc and free; std::nothrow; _purecall;
// _fltused.
//
// The plug-in is single-threaded (the host calls it from its interface thread only), and it is
// compiled with -fno-threadsafe-statics, so no guard functions for local statics are needed.
//
// The same object is linked into tests/standin/static_lifetime.cpp's DLL, which `make windows-check`
// loads and unloads under Wine to see its static objects and atexit functions run.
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
// Constructors and destructors of objects with static storage, arranged as the Microsoft runtime
// arranges them and run by the Universal C Runtime's own functions, as its DLL startup code does.

namespace {

using StaticInitializer = void(__cdecl *)(void);
using ExitFunction = int(__cdecl *)(void);

// The Universal C Runtime's table of functions to run at exit (ucrtbase.dll's layout).
struct ExitTable {
    ExitFunction *first;
    ExitFunction *last;
    ExitFunction *end;
};

}  // namespace

extern "C" {
// ucrtbase.dll (api-ms-win-crt-runtime-l1-1-0.dll): calls each non-null pointer of [first, last) in order.
void __cdecl _initterm(const StaticInitializer *first, const StaticInitializer *last);
// Empty the table; register a function at its end; run its functions last first, then free it.
// Each returns 0 on success.
int __cdecl _initialize_onexit_table(ExitTable *table);
int __cdecl _register_onexit_function(ExitTable *table, ExitFunction function);
int __cdecl _execute_onexit_table(ExitTable *table);
}  // extern "C"

namespace {

// For each translation unit with objects to construct, the compiler puts a pointer to its
// initializer in a section .CRT$XCU (.CRT$XCC, .CRT$XCL for #pragma init_seg). The linker sorts
// the sections named .CRT$... by the text after the $ and lays them out as one section .CRT: these
// two one-entry arrays, in .CRT$XCA and .CRT$XCZ, come before and after every initializer. The
// linker may pad between the pieces with zeros; _initterm skips null entries, and so the brackets'
// own nulls. The walk from one array into another happens in ucrtbase.dll: all the compiler sees
// here is two addresses handed to a function it knows nothing of. The brackets are read-only data,
// as the compiler's .CRT$XCU are.
#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
__declspec(allocate(".CRT$XCA")) const StaticInitializer initializers_begin[] = {nullptr};
__declspec(allocate(".CRT$XCZ")) const StaticInitializer initializers_end[] = {nullptr};

// What this module registered with atexit, among them the destructors of its static objects.
ExitTable exit_table;

constexpr unsigned long kProcessDetach = 0;
constexpr unsigned long kProcessAttach = 1;

}  // namespace

extern "C" {

// In a DLL, atexit registers with the module, not the process: what is registered runs when the
// module is unloaded, last registered first. Returns 0 when registered, non-zero when not. The
// table calls each function as returning int and ignores the result, which for a function that
// returns nothing is only an unused register on x64.
int __cdecl atexit(StaticInitializer function) {
    return _register_onexit_function(&exit_table, reinterpret_cast<ExitFunction>(function));
}

// The DLL's entry point (lld-link /entry). On attach, the exit table is made ready and then the
// constructors run, in the linker's order; the module fails to load if the table cannot be made.
// On detach (FreeLibrary, or the process ending), what atexit registered runs.
int __stdcall layer_dll_entry(void *, unsigned long reason, void *) {
    if (reason == kProcessAttach) {
        if (_initialize_onexit_table(&exit_table) != 0)
            return 0;
        _initterm(initializers_begin, initializers_end);
    } else if (reason == kProcessDetach) {
        _execute_onexit_table(&exit_table);
    }
    return 1;
}

}  // extern "C"
