// The scenario host: hostsim's scene, undo history and host interface without Tcl, driven by a
// scenario file instead of a script (see scenario.h). Built natively it is build/scenario_host;
// cross-built for Windows it is the stand-in host ac3d.exe, which exports the host interface
// from its own export table as the real host does and runs a Microsoft-ABI layer.p under Wine.
//
// Usage: scenario_host --plugin MODULE [--plugin-dir DIR] SCENARIO
// Loads MODULE as the host does (its four entry points by name), runs the scenario and writes the
// transcript on standard output. Exits 0 when the scenario ran, 1 when a step could not run or
// the module could not be loaded (the reason on standard error), 2 on bad usage, 70 when the
// plug-in handed the host a stale handle (see hostsim's README).
#include <cstdio>
#include <cstring>
#include <string>

#include "hostsim/plugin_call.h"
#include "hostsim/plugin_loader.h"
#include "hostsim/plugin_runtime.h"
#include "hostsim/session.h"
#include "standin/scenario.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "usage: scenario_host --plugin MODULE [--plugin-dir DIR] SCENARIO\n";

struct Options {
    std::string plugin;
    std::string plugin_directory;
    std::string scenario;
};

bool parse(int argc, char **argv, Options &options) {
    for (int index = 1; index < argc; ++index) {
        const char *word = argv[index];
        const bool has_value = index + 1 < argc;
        if (std::strcmp(word, "--plugin") == 0 && has_value) {
            options.plugin = argv[++index];
        } else if (std::strcmp(word, "--plugin-dir") == 0 && has_value) {
            options.plugin_directory = argv[++index];
        } else if (word[0] != '-' && options.scenario.empty()) {
            options.scenario = word;
        } else {
            return false;
        }
    }
    return !options.plugin.empty() && !options.scenario.empty();
}

// What the host printed goes out before the plug-in prints, and the plug-in's (its own C
// runtime's buffer on Windows) before the host prints again.
void flush_before_plugin() {
    std::fflush(stdout);
}

void flush_after_plugin() {
    hostsim::flush_plugin_output();
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    hostsim::use_binary_output();
    hostsim::set_plugin_call_hooks({flush_before_plugin, flush_after_plugin});

    std::string error;
    hostsim::PluginModule &module = hostsim::plugin_module();
    if (!module.load(options.plugin, options.plugin_directory, error)) {
        std::fprintf(stderr, "scenario_host: %s\n", error.c_str());
        return kExitFailure;
    }
    const bool ran = standin::run_scenario(options.scenario, error);
    // The undo history holds the plug-in's records: they go while its code is still loaded.
    hostsim::reset_session();
    hostsim::flush_plugin_output();
    module.unload();
    if (!ran) {
        std::fprintf(stderr, "scenario_host: %s\n", error.c_str());
        return kExitFailure;
    }
    return kExitOk;
}
