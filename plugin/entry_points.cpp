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

// Tcl that runs once the script has been sourced and everything else is set up: when the
// script defined no layer_dialog (no layer.tcl in the folder, or one that failed or is not
// ours), it tells the user once, naming the folder that was searched, and defines a
// layer_dialog that raises the same text as its error, so that the Tools menu entry says it
// instead of "invalid command name". It asks Tcl itself, as the host hands no result of
// tcl_command back. Where Tk is loaded, the text is shown in a small window of its own once the
// host is idle (its main window is up by then; the window is not modal, so it blocks nothing),
// else it goes to standard error. A layer_dialog the script defined is left alone. %s is the
// folder, quoted as for the source command. Written for Tcl/Tk 8.4 on.
const char kDialogScriptCheck[] =
    "namespace eval ::layer {}\n"
    "proc ::layer::check_dialog_script {folder} {\n"
    "    if {[llength [info commands ::layer_dialog]] > 0} {\n"
    "        return\n"
    "    }\n"
    "    if {[file exists \"$folder/layer.tcl\"]} {\n"
    "        set text \"Plyset: the dialog script $folder/layer.tcl defines no layer_dialog\"\n"
    "        append text \" (it failed to load, or is not this plug-in's),\"\n"
    "    } else {\n"
    "        set text \"Plyset: the dialog script layer.tcl was not found in the plug-in folder\"\n"
    "        append text \" $folder,\"\n"
    "    }\n"
    "    append text \" so the layers dialog cannot open. Put the release's layer.tcl in that\"\n"
    "    append text \" folder, beside layer.p, and start AC3D again.\"\n"
    "    proc ::layer_dialog {} [list error $text]\n"
    "    if {[catch {package present Tk}]} {\n"
    "        puts stderr $text\n"
    "        return\n"
    "    }\n"
    "    set w .layer_missing_script\n"
    "    set show [list toplevel $w]\n"
    "    append show \"\\n\" [list wm title $w Layers]\n"
    "    append show \"\\n\" [list message $w.text -text $text -width 420]\n"
    "    append show \"\\n\" [list button $w.ok -text OK -width 8 -command [list destroy $w]]\n"
    "    append show \"\\n\" [list pack $w.text -padx 12 -pady 8]\n"
    "    append show \"\\n\" [list pack $w.ok -pady 8]\n"
    "    after idle [list catch $show]\n"
    "}\n"
    "::layer::check_dialog_script \"%s\"\n"
    "rename ::layer::check_dialog_script {}";

// The folder of the initialisation record, quoted for a double-quoted Tcl word (see
// quoted_directory), or null when there is none or memory ran out (then the user has been told).
char *dialog_folder(const PluginInitRecord *record) {
    if (record == nullptr || record->plugin_directory == nullptr)
        return nullptr;
    char *directory = quoted_directory(record->plugin_directory);
    if (directory == nullptr)
        windows_message_dialog("layer : out of memory: the layers dialog could not be loaded");
    return directory;
}

void source_dialog_script(const char *directory) {
    if (directory != nullptr)
        tcl_command("source \"%s/layer.tcl\"", directory);
}

void check_dialog_script(const char *directory) {
    if (directory != nullptr)
        tcl_command(kDialogScriptCheck, directory);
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
    char *directory = dialog_folder(record);
    source_dialog_script(directory);
    ac_add_tools_menu_item("Plyset...", "layer_dialog", "Use layer interface");
    register_script_commands();
    listen_to_layer_changes();
    set_command_end(publish_after_command);
    // Last, after everything the host is asked at start-up: whether the script defined the
    // dialog, and telling the user where it was looked for when it did not.
    check_dialog_script(directory);
    delete[] directory;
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
    return "Plyset layers " LAYER_VERSION ": sorts the scene's objects into ten layers that can be "
           "shown, hidden, isolated, locked, selected and deselected as a whole, saves and restores "
           "named layer states, and keeps each object's layer in its data.";
}

PLUGIN_API const char *AC3DPluginInfo(void) {
    return "Plyset layers " LAYER_VERSION
           ": ten object layers, with locks and saved layer states, kept with the scene's data.";
}

}  // extern "C"
