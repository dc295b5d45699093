// Loads a DLL built as the plug-in is (tests/standin/static_lifetime.cpp), calls its probe_call
// twice, unloads it, and prints, one a line, what the DLL told it through probe_record and where
// the driver itself stood at each moment. Built with MinGW-w64 like the stand-in host; its export
// table, made from static_lifetime_driver.def, is the one the DLL's import library comes from.
//
// Usage: static_lifetime_driver.exe DLL   (the DLL's bare name, found in the current folder)
// Exits 0 when the DLL was loaded, called and unloaded, 1 when a step failed (said on stderr).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
std::vector<std::string> events;
}  // namespace

extern "C" void probe_record(const char *event) {
    events.emplace_back(event);
}

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DLL\n", argv[0]);
        return 1;
    }
    const char *name = argv[1];

    probe_record("driver: LoadLibrary");
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) {
        std::fprintf(stderr, "static_lifetime_driver: cannot load %s (error %lu)\n", name, GetLastError());
        return 1;
    }
    probe_record("driver: loaded");

    auto probe_call = reinterpret_cast<void (*)()>(GetProcAddress(module, "probe_call"));
    if (probe_call == nullptr) {
        std::fprintf(stderr, "static_lifetime_driver: %s exports no probe_call\n", name);
        return 1;
    }
    probe_call();
    probe_record("driver: called");
    probe_call();
    probe_record("driver: called again");

    probe_record("driver: FreeLibrary");
    if (!FreeLibrary(module)) {
        std::fprintf(stderr, "static_lifetime_driver: cannot unload %s (error %lu)\n", name, GetLastError());
        return 1;
    }
    probe_record(GetModuleHandleA(name) == nullptr ? "driver: unloaded" : "driver: still loaded");

    for (const std::string &event : events)
        std::printf("%s\n", event.c_str());
    return 0;
}
