// probe.p: a minimal plug-in module for hostsim's own tests. Its commands call the host
// interface on demand and print what they saw as trace lines, so a test script can check the
// host's answers, the order of the output and the host's bookkeeping without the real plug-in.
//
// Object handles are hostsim's ids cast to pointers; the probe relies on that to name objects
// by the ids a script knows (a real plug-in only ever gets handles from the host).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/plugin_entry.h"

namespace {

std::string plugin_directory;
int init_count = 0;
bool commands_registered = false;

HostObject *handle_of(const char *text) {
    return reinterpret_cast<HostObject *>(static_cast<std::uintptr_t>(std::strtoull(text, nullptr, 0)));
}

unsigned long long id_of(HostObject *object) {
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object));
}

// A selection list as "id id ..." for trace lines.
std::string describe(List *list) {
    std::string text;
    for (List *node = list; node; node = node->next) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(id_of(static_cast<HostObject *>(node->data)));
    }
    return text;
}

// Hides the objects that were selected when it was made and unselects them; undo shows them and
// restores the selection from a snapshot. redo is the host's (execute again).
class HideSelectionRecord : public Undoable {
public:
    explicit HideSelectionRecord(const char *label)
        : label_(label), objects_(ac_selection_get_objects()), snapshot_(ac_selection_get_snapshot()) {}
    ~HideSelectionRecord() override {
        std::printf("probe: record %s destroyed\n", label_.c_str());
        list_free(&objects_);
        std::free(snapshot_);
    }
    void execute() override {
        std::printf("probe: record %s execute\n", label_.c_str());
        for (List *node = objects_; node; node = node->next) {
            object_set_visible(static_cast<HostObject *>(node->data), 0);
            ac_unselect_object(static_cast<HostObject *>(node->data));
        }
    }
    void undo() override {
        std::printf("probe: record %s undo\n", label_.c_str());
        for (List *node = objects_; node; node = node->next)
            object_set_visible(static_cast<HostObject *>(node->data), 1);
        ac_selection_restore_from_snapshot(snapshot_);
    }

private:
    std::string label_;
    List *objects_;
    SelectionSnapshot *snapshot_;
};

void on_selection_changed() {
    List *selection = ac_selection_get_objects();
    std::printf("probe: selection changed to {%s}\n", describe(selection).c_str());
    list_free(&selection);
}

// probe_echo A B: prints its arguments.
void command_echo(int argc, char **argv) {
    std::printf("probe: %s", argv[0]);
    for (int index = 1; index < argc; ++index)
        std::printf(" [%s]", argv[index]);
    std::printf(" argc=%d last=%s\n", argc, argv[argc] == nullptr ? "null" : "set");
}

// probe_hide LABEL: hides and unselects the selection as one undo step.
void command_hide(int, char **argv) {
    add_undoable("Hide selection", new HideSelectionRecord(argv[1]));
}

// probe_unselect ID ...: unselects each, one host call each.
void command_unselect(int argc, char **argv) {
    for (int index = 1; index < argc; ++index)
        ac_unselect_object(handle_of(argv[index]));
}

// probe_select ID ...: adds the objects through a list built with list_add_item_head.
void command_select(int argc, char **argv) {
    List *list = nullptr;
    for (int index = argc - 1; index >= 1; --index)
        list_add_item_head(&list, handle_of(argv[index]));
    List *copy = list_clone(list);
    ac_selection_select_objectlist(copy);
    list_free(&copy);
    list_free(&list);
}

// probe_snapshot_cycle: takes a snapshot, empties the selection, restores it.
void command_snapshot_cycle(int, char **) {
    SelectionSnapshot *snapshot = ac_selection_get_snapshot();
    List *selection = ac_selection_get_objects();
    for (List *node = selection; node; node = node->next)
        ac_unselect_object(static_cast<HostObject *>(node->data));
    list_free(&selection);
    ac_selection_restore_from_snapshot(snapshot);
    std::free(snapshot);
}

// probe_snapshot_take / probe_snapshot_restore: a snapshot kept across commands.
SelectionSnapshot *kept_snapshot = nullptr;

void command_snapshot_take(int, char **) {
    std::free(kept_snapshot);
    kept_snapshot = ac_selection_get_snapshot();
}

void command_snapshot_restore(int, char **) {
    ac_selection_restore_from_snapshot(kept_snapshot);
    std::free(kept_snapshot);
    kept_snapshot = nullptr;
}

// probe_change_selection NAME: records the selection as an undo step.
void command_change_selection(int, char **argv) {
    add_undoable_change_selection(argv[1]);
}

// A callback that unselects the first selected object each time it is called, and says how deep
// in its own calls it is: with re-entrant dispatch each change it makes calls it again at once.
int unselecting_depth = 0;
void on_selection_changed_unselect_first() {
    ++unselecting_depth;
    List *selection = ac_selection_get_objects();
    std::printf("probe: unselecting depth %d {%s}\n", unselecting_depth, describe(selection).c_str());
    if (selection)
        ac_unselect_object(static_cast<HostObject *>(selection->data));
    list_free(&selection);
    --unselecting_depth;
}

// probe_callback on|off|unselecting|unselecting-off
void command_callback(int, char **argv) {
    if (std::strcmp(argv[1], "on") == 0)
        ac_add_selection_changed_callback(on_selection_changed, 0);
    else if (std::strcmp(argv[1], "unselecting") == 0)
        ac_add_selection_changed_callback(on_selection_changed_unselect_first, 0);
    else if (std::strcmp(argv[1], "unselecting-off") == 0)
        ac_remove_selection_changed_callback(on_selection_changed_unselect_first);
    else
        ac_remove_selection_changed_callback(on_selection_changed);
}

// probe_call FUNCTION ID ...: calls the one host function that takes an object with each handle
// (ac_selection_select_objectlist: with all of them in one list) and prints what it answered.
void command_call(int argc, char **argv) {
    const std::string function = argv[1];
    if (function == "ac_selection_select_objectlist") {
        List *list = nullptr;
        for (int index = argc - 1; index >= 2; --index)
            list_add_item_head(&list, handle_of(argv[index]));
        ac_selection_select_objectlist(list);
        list_free(&list);
        std::printf("probe: %s done\n", function.c_str());
        return;
    }
    for (int index = 2; index < argc; ++index) {
        HostObject *object = handle_of(argv[index]);
        long long answer = 0;
        if (function == "object_exists")
            answer = object_exists(object);
        else if (function == "ac_object_get_childrenlist")
            answer = ac_object_get_childrenlist(object) != nullptr;
        else if (function == "ac_object_get_num_children")
            answer = ac_object_get_num_children(object);
        else if (function == "ac_object_get_type")
            answer = ac_object_get_type(object);
        else if (function == "ac_object_get_data")
            answer = ac_object_get_data(object) != nullptr;
        else if (function == "object_set_userdata")
            object_set_userdata(object, "set");
        else if (function == "object_set_visible")
            object_set_visible(object, 0);
        else if (function == "ac_unselect_object")
            ac_unselect_object(object);
        else
            answer = -999;
        std::printf("probe: %s %s -> %lld\n", function.c_str(), argv[index], answer);
    }
}

// probe_object ID: prints what the host says about the handle.
void command_object(int, char **argv) {
    HostObject *object = handle_of(argv[1]);
    const char *data = ac_object_get_data(object);
    List *children = ac_object_get_childrenlist(object);
    std::printf("probe: object %s exists=%d type=%d children=%d {%s} data=%s%s%s\n", argv[1],
                object_exists(object), ac_object_get_type(object), ac_object_get_num_children(object),
                describe(children).c_str(), data ? "\"" : "", data ? data : "null", data ? "\"" : "");
}

// probe_world: the world's id and the select mode.
void command_world(int, char **) {
    std::printf("probe: world=%llu mode=%d\n", id_of(ac_get_world()), ac_get_select_mode());
}

// probe_set_data ID TEXT|-null ; probe_cut_data ID N (writes a NUL at N, in place)
void command_set_data(int, char **argv) {
    object_set_userdata(handle_of(argv[1]), std::strcmp(argv[2], "-null") == 0 ? nullptr : argv[2]);
}

void command_cut_data(int, char **argv) {
    char *data = ac_object_get_data(handle_of(argv[1]));
    if (data)
        data[std::strtoul(argv[2], nullptr, 10)] = '\0';
}

// probe_visible ID 0|1
void command_visible(int, char **argv) {
    object_set_visible(handle_of(argv[1]), std::atoi(argv[2]));
}

// probe_message N: a message of N 'x' characters through a %s format; probe_dialog TEXT.
void command_message(int, char **argv) {
    const std::string text(std::strtoul(argv[1], nullptr, 10), 'x');
    display_message("%s (%d)", text.c_str(), static_cast<int>(text.size()));
}

void command_dialog(int, char **argv) {
    windows_message_dialog(argv[1]);
}

// probe_tcl SCRIPT: evaluates it through tcl_command and prints the status.
void command_tcl(int, char **argv) {
    std::printf("probe: before tcl\n");
    const int status = tcl_command("%s", argv[1]);
    std::printf("probe: tcl status %d\n", status);
}

// probe_unbackslash TEXT
void command_unbackslash(int, char **argv) {
    ac_unbackslash_string(argv[1]);
    std::printf("probe: %s\n", argv[1]);
}

// probe_plain ...: registered without an argument count.
void command_plain(int argc, char **) {
    std::printf("probe: plain argc=%d\n", argc);
}

struct ProbeCommand {
    const char *name;
    int argument_count;  // -1: registered with ac_add_command
    const char *usage;
    CommandHandler handler;
};

const ProbeCommand kCommands[] = {
    {"probe_echo", 2, "a b", command_echo},
    {"probe_hide", 1, "label", command_hide},
    {"probe_unselect", -1, "", command_unselect},
    {"probe_select", -1, "", command_select},
    {"probe_snapshot_cycle", 0, "", command_snapshot_cycle},
    {"probe_snapshot_take", 0, "", command_snapshot_take},
    {"probe_snapshot_restore", 0, "", command_snapshot_restore},
    {"probe_change_selection", 1, "name", command_change_selection},
    {"probe_callback", 1, "on|off", command_callback},
    {"probe_object", 1, "id", command_object},
    {"probe_world", 0, "", command_world},
    {"probe_set_data", 2, "id text", command_set_data},
    {"probe_cut_data", 2, "id position", command_cut_data},
    {"probe_visible", 2, "id flag", command_visible},
    {"probe_message", 1, "length", command_message},
    {"probe_dialog", 1, "text", command_dialog},
    {"probe_tcl", 1, "script", command_tcl},
    {"probe_unbackslash", 1, "text", command_unbackslash},
    {"probe_call", -1, "", command_call},
    {"probe_plain", -1, "", command_plain},
};

}  // namespace

extern "C" {

PLUGIN_API int AC3DPluginInit(PluginInitRecord *record) {
    ++init_count;
    plugin_directory = record && record->plugin_directory ? record->plugin_directory : "(null)";
    std::printf("probe: init %d dir=%s\n", init_count, plugin_directory.c_str());
    if (ac_get_version_number() < 4.0f) {
        windows_message_dialog("probe needs host 4.0 or later");
        return 1;
    }
    if (commands_registered)
        return 0;
    commands_registered = true;
    for (const ProbeCommand &command : kCommands) {
        if (command.argument_count < 0)
            ac_add_command(command.name, command.handler);
        else
            ac_add_command_full(command.name, command.handler, command.argument_count, "argv", command.usage,
                                "probe command");
    }
    ac_add_tools_menu_item("Probe...", "probe_world", "Prints the world");
    return 0;
}

PLUGIN_API int AC3DPluginExit(void) {
    std::printf("probe: exit\n");
    std::free(kept_snapshot);
    kept_snapshot = nullptr;
    return 0;
}

PLUGIN_API const char *AC3DPluginAbout(void) {
    return "probe plug-in for hostsim tests";
}

PLUGIN_API const char *AC3DPluginInfo(void) {
    return "probe info";
}

}  // extern "C"
