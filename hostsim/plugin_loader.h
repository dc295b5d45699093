// The plug-in module: loaded with the dynamic loader, its four entry points found by name, and
// called the way the host calls them (output flushed around each call, selection reports of a
// call made once it returns).
#pragma once

#include <string>

#include "host/host.h"

namespace hostsim {

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule() { unload(); }
    PluginModule(const PluginModule &) = delete;
    PluginModule &operator=(const PluginModule &) = delete;

    // Loads the module at path (RTLD_NOW) and finds the entry points. plugin_directory is what
    // the init record names (empty: the module's own folder). False with error on failure,
    // nothing then loaded.
    bool load(const std::string &path, const std::string &plugin_directory, std::string &error);
    bool loaded() const { return handle_ != nullptr; }
    const std::string &path() const { return path_; }
    const std::string &plugin_directory() const { return directory_; }

    // True once an init accepted this host (returned 0): only then does the host owe the
    // plug-in an exit at shut-down. A plug-in that refused the host was never started.
    bool initialised() const { return initialised_; }

    // The entry points; call only while loaded. The texts belong to the plug-in.
    int init();
    int exit();
    const char *about();
    const char *info();

    // Unloads the module (dlclose); call only once nothing can call into it any more.
    void unload();

private:
    using InitFunction = int (*)(PluginInitRecord *);
    using ExitFunction = int (*)();
    using TextFunction = const char *(*)();

    void *handle_ = nullptr;
    bool initialised_ = false;
    InitFunction init_ = nullptr;
    ExitFunction exit_ = nullptr;
    TextFunction about_ = nullptr;
    TextFunction info_ = nullptr;
    std::string path_;
    std::string directory_;  // the init record points into it for the module's whole life
    PluginInitRecord record_{nullptr, nullptr};
};

// The process's one plug-in module (loaded or not).
PluginModule &plugin_module();

}  // namespace hostsim
