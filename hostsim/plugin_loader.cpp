/*
 * Opens the plug-in library with the platform's loader, finds its four entry points and calls them
 * on request through the single PluginModule that plugin_module returns. load first unloads any
 * earlier module and keeps the new one only when all four entry points exist; otherwise the
 * library is closed again. Every call into the plug-in runs inside a PluginCallScope, and init and
 * exit also inside a notifications Batch. The init record points into directory_, so that string
 * must stay unchanged while the plug-in may use it.
 */
#include "hostsim/plugin_loader.h"

#include <climits>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/session.h"

namespace hostsim {

namespace {

#if defined(_WIN32)
// The system's loader, as the host on Windows uses it: LoadLibrary, GetProcAddress, FreeLibrary.
constexpr char kSeparators[] = "/\\";

std::string as_file_path(const std::string &path) {
    return path;
}

std::string folder_of(const std::string &path) {
    char resolved[MAX_PATH];
    // A length of MAX_PATH or more means the buffer was too small, and zero means failure; either
    // way the path is split as given.
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, resolved, nullptr);
    std::string full = length > 0 && length < MAX_PATH ? std::string(resolved, length) : path;
    const std::size_t slash = full.find_last_of(kSeparators);
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

void *open_module(const std::string &file, std::string &reason) {
    HMODULE module = LoadLibraryA(file.c_str());
    if (!module)
        reason = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void *>(module);
}

void close_module(void *handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

void *find_symbol(void *handle, const char *name) {
    FARPROC found = GetProcAddress(static_cast<HMODULE>(handle), name);
    void *symbol = nullptr;
    // Copied bytewise rather than cast between function and data pointer types.
    __builtin_memcpy(&symbol, &found, sizeof symbol);
    return symbol;
}
#else
// dlopen searches the library path for a bare name; the host always means a file.
std::string as_file_path(const std::string &path) {
    // "layer.p" becomes "./layer.p"; "plugins/layer.p" already holds a slash and is kept.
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
    // A file at the root, "/layer.p", gives "/" rather than an empty folder.
    if (slash == 0)
        return "/";
    return full.substr(0, slash);
}

void *open_module(const std::string &file, std::string &reason) {
    // RTLD_NOW makes unresolved symbols fail here rather than at first call; RTLD_LOCAL keeps the
    // plug-in's symbols out of later lookups.
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *text = dlerror();
        reason = text ? text : "unknown reason";
    }
    return handle;
}

void close_module(void *handle) {
    dlclose(handle);
}

void *find_symbol(void *handle, const char *name) {
    return dlsym(handle, name);
}
#endif

// An entry point by name; the loader hands out a data pointer that the platform guarantees
// convertible.
template <typename Function> Function find_entry_point(void *handle, const char *name) {
    void *symbol = find_symbol(handle, name);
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
    // Any earlier module is closed first, so a failed load leaves no module loaded.
    unload();
    const std::string file = as_file_path(path);
    std::string reason;
    void *handle = open_module(file, reason);
    if (!handle) {
        error = "cannot load the plug-in " + path + ": " + reason;
        return false;
    }
    auto init = find_entry_point<InitFunction>(handle, "AC3DPluginInit");
    auto exit = find_entry_point<ExitFunction>(handle, "AC3DPluginExit");
    auto about = find_entry_point<TextFunction>(handle, "AC3DPluginAbout");
    auto info = find_entry_point<TextFunction>(handle, "AC3DPluginInfo");
    // Names the first missing one in this order; all four are required.
    const char *missing = !init    ? "AC3DPluginInit"
                          : !exit  ? "AC3DPluginExit"
                          : !about ? "AC3DPluginAbout"
                          : !info  ? "AC3DPluginInfo"
                                   : nullptr;
    if (missing) {
        close_module(handle);
        error = "the plug-in " + path + " has no entry point " + missing;
        return false;
    }
    handle_ = handle;
    init_ = init;
    exit_ = exit;
    about_ = about;
    info_ = info;
    path_ = path;
    // An empty plugin_directory means the folder holding the file, e.g. /opt/hs for
    // /opt/hs/layer.p.
    directory_ = plugin_directory.empty() ? folder_of(file) : plugin_directory;
    // The record holds directory_'s character pointer, which stays valid until a later load
    // reassigns directory_.
    record_ = PluginInitRecord{nullptr, directory_.c_str()};
    return true;
}

int PluginModule::init() {
    Notifications::Batch batch(notifications());
    PluginCallScope scope;
    // Only a zero status marks the module initialised, which shut_down checks before calling exit.
    const int status = init_(&record_);
    if (status == 0)
        initialised_ = true;
    return status;
}

int PluginModule::exit() {
    Notifications::Batch batch(notifications());
    PluginCallScope scope;
    // exit leaves initialised_ set, so a later shut_down still calls it.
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
    // path_ and directory_ are kept; everything the plug-in could be called through is cleared.
    close_module(handle_);
    handle_ = nullptr;
    initialised_ = false;
    init_ = nullptr;
    exit_ = nullptr;
    about_ = nullptr;
    info_ = nullptr;
    record_ = PluginInitRecord{nullptr, nullptr};
}

}  // namespace hostsim
