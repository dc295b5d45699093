// The four functions the host calls by name: init, exit, about, info.
#include <cstdio>
#include <cstring>
#include <new>

#include "host/plugin_entry.h"
#include "layer_version.h"
#include "layers/layer_table.h"
#include "plugin/command_scope.h"
#include "plugin/dialog_state.h"
#include "plugin/dialog_updates.h"
#include "plugin/lock_filter.h"
#include "plugin/script_commands.h"
#include "plugin/selection_marks.h"
#include "plugin/selection_watcher.h"

namespace {

// True until the script, the menu entry and the commands are set up: once per load.
bool init_pending = true;

const char kTooOldMessage[] =
    "Sorry, Plyset works only in AC3D 5.0.21 and later.  If you are a registered user of AC3D "
    "4.0 or 5.0, please download version 5.0.21 from https://www.inivis.com/";

// The oldest host that works is 5.0.21. The version is asked afresh for each comparison,
// and the revision only when the version is 5.0.
bool host_is_too_old() {
    if (ac_get_version_number() < 4.99995f)
        return true;
    return ac_get_version_number() < 5.00005f && ac_get_version_revision() < 20.99999f;
}

// Characters that Tcl would substitute inside a double-quoted word.
bool is_special_in_quotes(char c) {
    return c == '\\' || c == '$' || c == '[' || c == ']' || c == '"';
}

// The folder as a Tcl host path, each character Tcl would substitute inside double quotes
// preceded by a backslash, so that a folder named like a command is only ever a folder.
// Returns a new text from new[] (the caller deletes it), or null when memory ran out.
char *quoted_directory(const char *directory) {
    const std::size_t length = std::strlen(directory);
    auto *host_path = new (std::nothrow) char[length + 1];
    if (host_path == nullptr)
        return nullptr;
    std::memcpy(host_path, directory, length + 1);
    ac_unbackslash_string(host_path);

    auto *quoted = new (std::nothrow) char[2 * length + 1];
    if (quoted != nullptr) {
        char *out = quoted;
        for (const char *in = host_path; *in != '\0'; ++in) {
            if (is_special_in_quotes(*in))
                *out++ = '\\';
            *out++ = *in;
        }
        *out = '\0';
    }
    delete[] host_path;
    return quoted;
}

void source_dialog_script(const PluginInitRecord *record) {
    if (record == nullptr || record->plugin_directory == nullptr)
        return;
    char *directory = quoted_directory(record->plugin_directory);
    if (directory == nullptr) {
        windows_message_dialog("layer : out of memory: the layers dialog could not be loaded");
        return;
    }
    tcl_command("source \"%s/layer.tcl\"", directory);
    delete[] directory;
}

}  // namespace

extern "C" {

PLUGIN_API int AC3DPluginInit(PluginInitRecord *record) {
    if (host_is_too_old()) {
        windows_message_dialog(kTooOldMessage);
        return 1;
    }
    if (!init_pending)
        return 0;
    // The script first: while it is being sourced, none of the plug-in's commands exist yet.
    source_dialog_script(record);
    ac_add_tools_menu_item("Plyset...", "layer_dialog", "Use layer interface");
    register_script_commands();
    listen_to_layer_changes();
    set_command_end(publish_after_command);
    init_pending = false;
    return 0;
}

PLUGIN_API int AC3DPluginExit(void) {
    // The host may unload the module after this: no callback may be left pointing into it.
    unregister_watcher();
    set_selection_marks(false);
    update_lock_filter(true);
    std::printf("Deleting layer singleton\n");
    destroy_instance(get_instance());
    forget_published();
    return 0;
}

PLUGIN_API const char *AC3DPluginAbout(void) {
    return "Plyset layers: sorts the scene's objects into ten layers that can be shown, hidden, "
           "selected and deselected as a whole, and keeps each object's layer in its data.";
}

PLUGIN_API const char *AC3DPluginInfo(void) {
    return "Plyset layers " LAYER_VERSION ": ten object layers, kept with the objects' data.";
}

}  // extern "C"
