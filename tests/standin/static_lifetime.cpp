// A DLL built and linked exactly as layer.p is, with the same object of msvc/runtime.cpp, whose
// objects with static storage and atexit function say when they run: at load, the constructors in
// their order; at unload, what atexit registered, last registered first, the destructors of static
// objects among it. It tells its loader, tests/standin/static_lifetime_driver.cpp, through the
// one function it imports from it; scripts/run-static-lifetime.sh compares what was told with
// tests/standin/static_lifetime.expected.
#include <cstdlib>

extern "C" __declspec(dllimport) void probe_record(const char *event);

namespace {

class Witness {
public:
    Witness(const char *constructed, const char *destroyed) : destroyed_(destroyed) {
        probe_record(constructed);
    }
    ~Witness() { probe_record(destroyed_); }
    Witness(const Witness &) = delete;
    Witness &operator=(const Witness &) = delete;

private:
    const char *destroyed_;
};

// Constructed in the order written, when the module is loaded; their destructors are registered
// with atexit as they are constructed.
Witness first("first static object constructed", "first static object destroyed");
Witness second("second static object constructed", "second static object destroyed");

void run_at_exit() {
    probe_record("atexit function run");
}

struct AtExitRegistration {
    AtExitRegistration() {
        probe_record(std::atexit(run_at_exit) == 0 ? "atexit function registered" : "atexit refused");
    }
};
const AtExitRegistration at_exit_registration;

}  // namespace

// A null pointer among the initializers, where the linker may leave padding: the walk passes it by.
using StaticInitializer = void(__cdecl *)(void);
#pragma section(".CRT$XCU", read)
__declspec(allocate(".CRT$XCU")) extern const StaticInitializer padding_between_initializers = nullptr;

// A local static: constructed on the first call only, destroyed at unload before everything
// registered earlier.
extern "C" __declspec(dllexport) void probe_call() {
    static const Witness local("local static object constructed", "local static object destroyed");
    probe_record("probe_call");
}
