#include "hostsim/plugin_loader.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/session.h"

namespace hostsim {

namespace {

// dlopen searches the library path for a bare name; the host always means a file.
std::string as_file_path(const std::string &path) {
    if (path.find('/') != std::string::npos)
        return path;
    return "./" + path;
}

std::string folder_of(const std::string &path) {
    char resolved[PATH_MAX];
    std::string full = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    const std::size_t slash = full.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return full.substr(0, slash);
}

// An entry point by name; dlsym hands out a data pointer that POSIX guarantees convertible.
template <typename Function> Function find_entry_point(void *handle, const char *name) {
    void *symbol = dlsym(handle, name);
    Function function = nullptr;
    static_assert(sizeof function == sizeof symbol, "function and data pointers differ in size");
    __builtin_memcpy(&function, &symbol, sizeof function);
    return function;
}

}  // namespace

PluginModule &plugin_module() {
    static PluginModule the_module;
    return the_module;
}

bool PluginModule::load(const std::string &path, const std::string &plugin_directory, std::string &error) {
    unload();
    const std::string file = as_file_path(path);
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        error = "cannot load the plug-in " + path + ": " + (reason ? reason : "unknown reason");
        return false;
    }
    auto init = find_entry_point<InitFunction>(handle, "AC3DPluginInit");
    auto exit = find_entry_point<ExitFunction>(handle, "AC3DPluginExit");
    auto about = find_entry_point<TextFunction>(handle, "AC3DPluginAbout");
    auto info = find_entry_point<TextFunction>(handle, "AC3DPluginInfo");
    const char *missing = !init    ? "AC3DPluginInit"
                          : !exit  ? "AC3DPluginExit"
                          : !about ? "AC3DPluginAbout"
                          : !info  ? "AC3DPluginInfo"
                                   : nullptr;
    if (missing) {
        dlclose(handle);
        error = "the plug-in " + path + " has no entry point " + missing;
        return false;
    }
    handle_ = handle;
    init_ = init;
    exit_ = exit;
    about_ = about;
    info_ = info;
    path_ = path;
    directory_ = plugin_directory.empty() ? folder_of(file) : plugin_directory;
    record_ = PluginInitRecord{nullptr, directory_.c_str()};
    return true;
}

int PluginModule::init() {
    Notifications::Batch batch(notifications());
    PluginCallScope scope;
    const int status = init_(&record_);
    if (status == 0)
        initialised_ = true;
    return status;
}

int PluginModule::exit() {
    Notifications::Batch batch(notifications());
    PluginCallScope scope;
    return exit_();
}

const char *PluginModule::about() {
    PluginCallScope scope;
    return about_();
}

const char *PluginModule::info() {
    PluginCallScope scope;
    return info_();
}

void PluginModule::unload() {
    if (!handle_)
        return;
    dlclose(handle_);
    handle_ = nullptr;
    initialised_ = false;
    init_ = nullptr;
    exit_ = nullptr;
    about_ = nullptr;
    info_ = nullptr;
    record_ = PluginInitRecord{nullptr, nullptr};
}

}  // namespace hostsim
