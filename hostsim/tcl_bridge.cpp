#include "hostsim/tcl_bridge.h"

#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/call_counts.h"
#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/plugin_loader.h"
#include "hostsim/scene_file.h"
#include "hostsim/session.h"

namespace hostsim {

namespace {

Tcl_Interp *the_interpreter = nullptr;
bool quit_asked = false;
int quit_code = 0;
WindowHooks window_hooks;

// ---------------------------------------------------------------------------------------------
// Output order: whatever a script printed goes out before the plug-in runs, and whatever the
// plug-in printed goes out before the script prints more.

void flush_tcl_stdout() {
    if (Tcl_Channel channel = Tcl_GetStdChannel(TCL_STDOUT))
        Tcl_Flush(channel);
}

void flush_before_plugin() {
    flush_tcl_stdout();
    std::fflush(stdout);
}

void flush_after_plugin() {
    std::fflush(stdout);
    flush_tcl_stdout();
    // Whatever the plug-in did (visibility, data texts, selection, messages, menu entries), the
    // window looks again.
    if (window_hooks.scene_changed)
        window_hooks.scene_changed();
}

// ---------------------------------------------------------------------------------------------
// Small helpers for the host:: commands.

int fail(Tcl_Interp *interp, const std::string &message) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), static_cast<int>(message.size())));
    return TCL_ERROR;
}

Tcl_Obj *new_text(const std::string &text) {
    return Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size()));
}

Tcl_Obj *new_id(ObjectId id) {
    return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(id));
}

Tcl_Obj *id_list(const std::vector<ObjectId> &ids) {
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (ObjectId id : ids)
        Tcl_ListObjAppendElement(nullptr, list, new_id(id));
    return list;
}

Tcl_Obj *text_list(const std::vector<std::string> &texts) {
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (const std::string &text : texts)
        Tcl_ListObjAppendElement(nullptr, list, new_text(text));
    return list;
}

std::string text_of(Tcl_Obj *object) {
    int length = 0;
    const char *bytes = Tcl_GetStringFromObj(object, &length);
    return std::string(bytes, static_cast<std::size_t>(length));
}

bool get_integer(Tcl_Interp *interp, Tcl_Obj *object, const char *what, long long &value) {
    Tcl_WideInt wide = 0;
    if (Tcl_GetWideIntFromObj(nullptr, object, &wide) != TCL_OK) {
        fail(interp, std::string("expected ") + what + " but got \"" + text_of(object) + "\"");
        return false;
    }
    value = static_cast<long long>(wide);
    return true;
}

bool get_id(Tcl_Interp *interp, Tcl_Obj *object, ObjectId &id) {
    long long value = 0;
    if (!get_integer(interp, object, "an object id", value))
        return false;
    id = value > 0 ? static_cast<ObjectId>(value) : 0;
    return true;
}

// The scene object named by object, or null with the error set.
SceneObject *get_object(Tcl_Interp *interp, Tcl_Obj *object) {
    long long value = 0;
    if (!get_integer(interp, object, "an object id", value))
        return nullptr;
    SceneObject *found = value > 0 ? current_scene().find_in_scene(static_cast<ObjectId>(value)) : nullptr;
    if (!found)
        fail(interp, no_such_object(value));
    return found;
}

// The ids of objv[1..], each word an id or a list of ids (so `host::select $ids` works too);
// every one must name an object of the scene.
bool get_objects(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], std::vector<ObjectId> &ids) {
    for (int index = 1; index < objc; ++index) {
        int count = 0;
        Tcl_Obj **words = nullptr;
        if (Tcl_ListObjGetElements(nullptr, objv[index], &count, &words) != TCL_OK) {
            fail(interp, "expected object ids but got \"" + text_of(objv[index]) + "\"");
            return false;
        }
        for (int word = 0; word < count; ++word) {
            SceneObject *object = get_object(interp, words[word]);
            if (!object)
                return false;
            ids.push_back(object->id);
        }
    }
    return true;
}

bool get_boolean(Tcl_Interp *interp, Tcl_Obj *object, bool &value) {
    int flag = 0;
    if (Tcl_GetBooleanFromObj(interp, object, &flag) != TCL_OK)
        return false;
    value = flag != 0;
    return true;
}

// Type 0 marks the world; no other object may take it, and the world keeps it.
bool check_type_change(Tcl_Interp *interp, const SceneObject *object, long long type) {
    if (type < INT32_MIN || type > INT32_MAX) {
        fail(interp, "type code " + std::to_string(type) + " is out of range");
        return false;
    }
    const bool is_world = object == current_scene().world();
    if (is_world && type != kTypeWorld) {
        fail(interp, "the world's type cannot be changed");
        return false;
    }
    if (!is_world && type == kTypeWorld) {
        fail(interp, "type 0 belongs to the world alone");
        return false;
    }
    return true;
}

// "-clear" empties a record; nothing else is accepted as an argument.
int list_or_clear(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], std::vector<std::string> &record) {
    if (objc == 1) {
        Tcl_SetObjResult(interp, text_list(record));
        return TCL_OK;
    }
    if (text_of(objv[1]) != "-clear")
        return fail(interp, "bad option \"" + text_of(objv[1]) + "\": must be -clear");
    record.clear();
    return TCL_OK;
}

// ---------------------------------------------------------------------------------------------
// The host:: commands, one function per command. objv[0] is the command itself; the table
// below has already checked the number of arguments.

using HostCommandProc = int (*)(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

int cmd_new(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    std::string error;
    return new_scene(error) ? TCL_OK : fail(interp, error);
}

int cmd_load(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    std::string error;
    return load_scene(text_of(objv[1]), error) ? TCL_OK : fail(interp, error);
}

int cmd_save(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    std::string error;
    return save_scene(text_of(objv[1]), error) ? TCL_OK : fail(interp, error);
}

int cmd_world(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, new_id(current_scene().world()->id));
    return TCL_OK;
}

int cmd_objects(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *root = objc > 1 ? get_object(interp, objv[1]) : current_scene().world();
    if (!root)
        return TCL_ERROR;
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    current_scene().for_each_below(
        root, [list](SceneObject *object) { Tcl_ListObjAppendElement(nullptr, list, new_id(object->id)); });
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int cmd_children(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    std::vector<ObjectId> ids;
    for (SceneObject *child = object->first_child; child; child = child->next_sibling)
        ids.push_back(child->id);
    Tcl_SetObjResult(interp, id_list(ids));
    return TCL_OK;
}

int cmd_parent(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    if (object->parent)
        Tcl_SetObjResult(interp, new_id(object->parent->id));
    return TCL_OK;
}

int cmd_name(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    if (objc > 2) {
        object->name = text_of(objv[2]);
        object->has_name = true;
    }
    Tcl_SetObjResult(interp, new_text(object->name));
    return TCL_OK;
}

int cmd_type(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    if (objc > 2) {
        long long type = 0;
        if (!get_integer(interp, objv[2], "a type code", type) || !check_type_change(interp, object, type))
            return TCL_ERROR;
        object->set_type(static_cast<int>(type));
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(object->type()));
    return TCL_OK;
}

int cmd_find(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    const std::string name = text_of(objv[1]);
    Scene &scene = current_scene();
    std::vector<ObjectId> ids;
    if (scene.world()->has_name && scene.world()->name == name)
        ids.push_back(scene.world()->id);
    scene.for_each_below(scene.world(), [&](SceneObject *object) {
        if (object->has_name && object->name == name)
            ids.push_back(object->id);
    });
    Tcl_SetObjResult(interp, id_list(ids));
    return TCL_OK;
}

int cmd_add(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *parent = get_object(interp, objv[1]);
    if (!parent)
        return TCL_ERROR;
    long long type = kTypePoly;
    if (objc > 3 && !get_integer(interp, objv[3], "a type code", type))
        return TCL_ERROR;
    if (type == kTypeWorld)
        return fail(interp, "type 0 belongs to the world alone");
    if (type < INT32_MIN || type > INT32_MAX)
        return fail(interp, "type code " + std::to_string(type) + " is out of range");
    SceneObject *object = current_scene().add_object(parent, text_of(objv[2]), static_cast<int>(type));
    Tcl_SetObjResult(interp, new_id(object->id));
    return TCL_OK;
}

int cmd_delete(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    std::vector<ObjectId> ids;
    if (!get_objects(interp, objc, objv, ids))
        return TCL_ERROR;
    std::string error;
    return delete_objects(ids, error) ? TCL_OK : fail(interp, error);
}

int cmd_exists(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    ObjectId id = 0;
    if (!get_id(interp, objv[1], id))
        return TCL_ERROR;
    Tcl_SetObjResult(interp, Tcl_NewIntObj(current_scene().find_in_scene(id) ? 1 : 0));
    return TCL_OK;
}

int cmd_visible(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    bool visible = object->state->visible;
    if (objc > 2 && !get_boolean(interp, objv[2], visible))
        return TCL_ERROR;
    object->state->visible = visible;
    Tcl_SetObjResult(interp, Tcl_NewIntObj(visible ? 1 : 0));
    return TCL_OK;
}

int cmd_data(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    if (objc > 2) {
        const std::string text = text_of(objv[2]);
        object->has_data = text != "-none";
        object->data = object->has_data ? text : std::string();
    }
    Tcl_SetObjResult(interp, new_text(object->has_data ? object->data_text() : std::string()));
    return TCL_OK;
}

int cmd_hasdata(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    SceneObject *object = get_object(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    Tcl_SetObjResult(interp, Tcl_NewIntObj(object->has_data ? 1 : 0));
    return TCL_OK;
}

int cmd_generate(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    long long count = 0;
    long long fanout = 10;
    if (!get_integer(interp, objv[1], "a count", count))
        return TCL_ERROR;
    if (objc > 2 && !get_integer(interp, objv[2], "a fanout", fanout))
        return TCL_ERROR;
    if (count < 0)
        return fail(interp, "the count must be 0 or more, not " + std::to_string(count));
    if (fanout < 1 || fanout > INT32_MAX)
        return fail(interp, "the fanout must be 1 or more, not " + std::to_string(fanout));
    current_scene().generate(static_cast<std::size_t>(count), static_cast<int>(fanout));
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(count)));
    return TCL_OK;
}

int cmd_select(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    std::vector<ObjectId> ids;
    if (!get_objects(interp, objc, objv, ids))
        return TCL_ERROR;
    std::string error;
    return select_objects(ids, error) ? TCL_OK : fail(interp, error);
}

int cmd_selection(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, id_list(current_scene().selection().ids()));
    return TCL_OK;
}

int cmd_selectmode(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc > 1) {
        long long mode = 0;
        if (!get_integer(interp, objv[1], "a select mode", mode))
            return TCL_ERROR;
        if (mode < 0 || mode >= kSelectModeCount)
            return fail(interp, "bad select mode " + std::to_string(mode) +
                                    ": must be 0 object, 1 group, 2 vertex or 3 surface");
        current_scene().set_select_mode(static_cast<int>(mode));
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(current_scene().select_mode()));
    return TCL_OK;
}

int cmd_undo(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    std::string error;
    return undo(error) ? TCL_OK : fail(interp, error);
}

int cmd_redo(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    std::string error;
    return redo(error) ? TCL_OK : fail(interp, error);
}

int cmd_undolist(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, text_list(undo_history().undo_names()));
    return TCL_OK;
}

int cmd_redolist(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, text_list(undo_history().redo_names()));
    return TCL_OK;
}

int cmd_undodepth(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc > 1) {
        long long depth = 0;
        std::string error;
        if (!get_integer(interp, objv[1], "a depth", depth))
            return TCL_ERROR;
        if (!set_undo_depth(depth, error))
            return fail(interp, error);
    }
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(undo_history().depth())));
    return TCL_OK;
}

int cmd_messages(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    return list_or_clear(interp, objc, objv, session().records.messages);
}

int cmd_dialogs(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    return list_or_clear(interp, objc, objv, session().records.dialogs);
}

int cmd_tcllog(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    return list_or_clear(interp, objc, objv, session().records.tcl_log);
}

int cmd_calls(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    const std::string name = text_of(objv[1]);
    if (name == "-clear") {
        clear_call_counts();
        return TCL_OK;
    }
    std::size_t count = 0;
    if (!call_count(name, count))
        return fail(interp, "\"" + name + "\" is no function of the host interface");
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(count)));
    return TCL_OK;
}

int cmd_menu(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (const MenuItem &item : session().records.menu)
        Tcl_ListObjAppendElement(nullptr, list, text_list({item.label, item.command, item.help}));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int cmd_commands(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (const CommandRegistration &command : session().records.commands) {
        Tcl_Obj *entry = Tcl_NewListObj(0, nullptr);
        Tcl_ListObjAppendElement(nullptr, entry, new_text(command.name));
        Tcl_ListObjAppendElement(nullptr, entry, Tcl_NewIntObj(command.argument_count));
        if (command.checked) {
            Tcl_ListObjAppendElement(nullptr, entry, new_text(command.usage));
            Tcl_ListObjAppendElement(nullptr, entry, new_text(command.description));
        }
        Tcl_ListObjAppendElement(nullptr, list, entry);
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int cmd_callbacks(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(notifications().count())));
    return TCL_OK;
}

int cmd_synccallbacks(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc > 1) {
        bool sync = false;
        if (!get_boolean(interp, objv[1], sync))
            return TCL_ERROR;
        notifications().set_sync(sync);
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(notifications().sync() ? 1 : 0));
    return TCL_OK;
}

// 5.0 and 21 read as "5.0 21": the number keeps its decimal point, a whole revision does not.
Tcl_Obj *version_number_object(double value, bool keep_point) {
    if (!keep_point && value == static_cast<double>(static_cast<long long>(value)))
        return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value));
    return Tcl_NewDoubleObj(value);
}

int cmd_version(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc == 2)
        return fail(interp, "wrong # args: should be \"host::version ?NUMBER REVISION?\"");
    HostVersion &version = session().version;
    if (objc == 3) {
        double number = 0;
        double revision = 0;
        if (Tcl_GetDoubleFromObj(interp, objv[1], &number) != TCL_OK ||
            Tcl_GetDoubleFromObj(interp, objv[2], &revision) != TCL_OK)
            return TCL_ERROR;
        version.number = number;
        version.revision = revision;
    }
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    Tcl_ListObjAppendElement(nullptr, list, version_number_object(version.number, true));
    Tcl_ListObjAppendElement(nullptr, list, version_number_object(version.revision, false));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int cmd_plugin(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    const std::string what = text_of(objv[1]);
    if (what != "init" && what != "exit" && what != "about" && what != "info")
        return fail(interp, "bad entry point \"" + what + "\": must be init, exit, about or info");
    PluginModule &module = plugin_module();
    if (!module.loaded())
        return fail(interp, "no plug-in is loaded");
    if (what == "init" || what == "exit") {
        const int status = what == "init" ? module.init() : module.exit();
        Tcl_SetObjResult(interp, Tcl_NewIntObj(status));
        return TCL_OK;
    }
    const char *text = what == "about" ? module.about() : module.info();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text ? text : "", -1));
    return TCL_OK;
}

// Unwinds every evaluation under way, catch or no catch; whoever started the outermost one
// sees quit_requested() and shuts down.
int cmd_quit(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    long long code = 0;
    if (objc > 1 && !get_integer(interp, objv[1], "an exit code", code))
        return TCL_ERROR;
    quit_asked = true;
    quit_code = static_cast<int>(code & 0xff);
    Tcl_CancelEval(interp, Tcl_NewStringObj("hostsim is quitting", -1), nullptr, TCL_CANCEL_UNWIND);
    return fail(interp, "hostsim is quitting");
}

struct HostCommand {
    const char *name;
    int min_arguments;
    int max_arguments;  // -1: any number
    const char *usage;
    HostCommandProc proc;
};

const HostCommand kHostCommands[] = {
    {"new", 0, 0, "", cmd_new},
    {"load", 1, 1, "FILE", cmd_load},
    {"save", 1, 1, "FILE", cmd_save},
    {"world", 0, 0, "", cmd_world},
    {"objects", 0, 1, "?ID?", cmd_objects},
    {"children", 1, 1, "ID", cmd_children},
    {"parent", 1, 1, "ID", cmd_parent},
    {"name", 1, 2, "ID ?NAME?", cmd_name},
    {"type", 1, 2, "ID ?CODE?", cmd_type},
    {"find", 1, 1, "NAME", cmd_find},
    {"add", 2, 3, "PARENT NAME ?TYPE?", cmd_add},
    {"delete", 1, -1, "ID ?ID ...?", cmd_delete},  // each word an id or a list of ids
    {"exists", 1, 1, "ID", cmd_exists},
    {"visible", 1, 2, "ID ?0|1?", cmd_visible},
    {"data", 1, 2, "ID ?TEXT|-none?", cmd_data},
    {"hasdata", 1, 1, "ID", cmd_hasdata},
    {"generate", 1, 2, "N ?FANOUT?", cmd_generate},
    {"select", 0, -1, "?ID ...?", cmd_select},
    {"selection", 0, 0, "", cmd_selection},
    {"selectmode", 0, 1, "?MODE?", cmd_selectmode},
    {"undo", 0, 0, "", cmd_undo},
    {"redo", 0, 0, "", cmd_redo},
    {"undolist", 0, 0, "", cmd_undolist},
    {"redolist", 0, 0, "", cmd_redolist},
    {"undodepth", 0, 1, "?N?", cmd_undodepth},
    {"messages", 0, 1, "?-clear?", cmd_messages},
    {"dialogs", 0, 1, "?-clear?", cmd_dialogs},
    {"tcllog", 0, 1, "?-clear?", cmd_tcllog},
    {"calls", 1, 1, "NAME|-clear", cmd_calls},
    {"menu", 0, 0, "", cmd_menu},
    {"commands", 0, 0, "", cmd_commands},
    {"callbacks", 0, 0, "", cmd_callbacks},
    {"synccallbacks", 0, 1, "?0|1?", cmd_synccallbacks},
    {"version", 0, 2, "?NUMBER REVISION?", cmd_version},
    {"plugin", 1, 1, "init|exit|about|info", cmd_plugin},
    {"quit", 0, 1, "?CODE?", cmd_quit},
};

// Commands after which the window has nothing new to show; a get-or-set command only reads when
// it is given no value. Anything not listed counts as a change, so a new command is never missed.
bool only_reads(const HostCommand &command, int objc) {
    static const char *const kQueries[] = {"world",  "objects", "children",  "parent",   "find",
                                           "exists", "hasdata", "selection", "undolist", "redolist",
                                           "calls",  "menu",    "commands",  "callbacks"};
    static const char *const kGetOrSet[] = {"name",       "type",      "visible",       "data",
                                            "selectmode", "undodepth", "synccallbacks", "version",
                                            "messages",   "dialogs",   "tcllog"};
    const std::string name = command.name;
    for (const char *query : kQueries) {
        if (name == query)
            return true;
    }
    for (const char *getter : kGetOrSet) {
        if (name == getter)
            return objc - 1 == command.min_arguments;
    }
    return false;
}

int dispatch_host_command(ClientData client_data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    const auto *command = static_cast<const HostCommand *>(client_data);
    const int arguments = objc - 1;
    if (arguments < command->min_arguments ||
        (command->max_arguments >= 0 && arguments > command->max_arguments)) {
        std::string usage = std::string("host::") + command->name;
        if (*command->usage)
            usage += std::string(" ") + command->usage;
        return fail(interp, "wrong # args: should be \"" + usage + "\"");
    }
    Tcl_ResetResult(interp);
    const int status = command->proc(interp, objc, objv);
    if (window_hooks.scene_changed && !only_reads(*command, objc))
        window_hooks.scene_changed();
    return status;
}

// ---------------------------------------------------------------------------------------------
// The plug-in's commands.

int run_plugin_command(ClientData client_data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    const auto index = reinterpret_cast<std::uintptr_t>(client_data);
    std::vector<CommandRegistration> &commands = session().records.commands;
    if (index >= commands.size())
        return fail(interp, "the plug-in's command " + text_of(objv[0]) + " is no longer registered");
    // A copy: the handler may register more commands and so move the record.
    const CommandRegistration command = commands[index];
    if (command.checked && command.argument_count >= 0 && objc - 1 != command.argument_count) {
        std::string usage = command.name;
        if (!command.usage.empty())
            usage += " " + command.usage;
        return fail(interp, "wrong # args: should be \"" + usage + "\"");
    }
    if (!command.handler)
        return fail(interp, "the plug-in registered " + command.name + " without a handler");

    // The handler gets its own writable copies, terminated by a null like C's argv.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(objc));
    for (int index_of_word = 0; index_of_word < objc; ++index_of_word)
        texts.push_back(text_of(objv[index_of_word]));
    std::vector<char *> argv;
    argv.reserve(texts.size() + 1);
    for (std::string &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    Tcl_ResetResult(interp);
    {
        Notifications::Batch batch(notifications());
        PluginCallScope scope;
        command.handler(objc, argv.data());
    }
    // Handlers return no value: whatever their tcl_command calls left behind is not a result.
    Tcl_ResetResult(interp);
    return TCL_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool start_interpreter(std::string &error) {
    if (the_interpreter)
        return true;
    Tcl_Interp *interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK) {
        error = std::string("Tcl cannot start: ") + Tcl_GetStringResult(interp);
        Tcl_DeleteInterp(interp);
        return false;
    }
    Tcl_Eval(interp, "namespace eval ::host {}");
    for (const HostCommand &command : kHostCommands) {
        const std::string name = std::string("::host::") + command.name;
        Tcl_CreateObjCommand(interp, name.c_str(), dispatch_host_command, const_cast<HostCommand *>(&command),
                             nullptr);
    }
    // A script's `exit` shuts the host down properly, as host::quit does.
    static const HostCommand exit_command = {"quit", 0, 1, "?CODE?", cmd_quit};
    Tcl_CreateObjCommand(interp, "::exit", dispatch_host_command, const_cast<HostCommand *>(&exit_command),
                         nullptr);

    the_interpreter = interp;
    quit_asked = false;
    quit_code = 0;
    set_plugin_call_hooks({flush_before_plugin, flush_after_plugin});
    return true;
}

Tcl_Interp *interpreter() {
    return the_interpreter;
}

void stop_interpreter() {
    if (!the_interpreter)
        return;
    flush_output();
    set_plugin_call_hooks({});
    window_hooks = {};
    Tcl_DeleteInterp(the_interpreter);
    the_interpreter = nullptr;
}

void flush_output() {
    flush_tcl_stdout();
    std::fflush(stdout);
}

int evaluate(const std::string &script, std::string &result, bool with_error_info) {
    if (!the_interpreter) {
        result = "no Tcl interpreter is running";
        return TCL_ERROR;
    }
    Tcl_Interp *interp = the_interpreter;
    Tcl_Preserve(interp);
    const int status = Tcl_EvalEx(interp, script.c_str(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
    const char *info =
        with_error_info && status == TCL_ERROR ? Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY) : nullptr;
    result = info ? info : Tcl_GetStringResult(interp);
    Tcl_Release(interp);
    return status;
}

int evaluate_file(const std::string &path, std::string &result) {
    if (!the_interpreter) {
        result = "no Tcl interpreter is running";
        return TCL_ERROR;
    }
    Tcl_Interp *interp = the_interpreter;
    const int status = Tcl_EvalFile(interp, path.c_str());
    const char *info = status == TCL_ERROR ? Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY) : nullptr;
    result = info ? info : Tcl_GetStringResult(interp);
    return status;
}

bool quit_requested() {
    return quit_asked;
}

int quit_exit_code() {
    return quit_code;
}

void set_window_hooks(WindowHooks hooks) {
    window_hooks = hooks;
}

int evaluate_for_plugin(const std::string &command) {
    session().records.tcl_log.push_back(command);
    if (!the_interpreter)
        return TCL_ERROR;
    // What the plug-in printed so far goes out before what the command prints, and back.
    std::fflush(stdout);
    const int status =
        Tcl_EvalEx(the_interpreter, command.c_str(), static_cast<int>(command.size()), TCL_EVAL_GLOBAL);
    flush_tcl_stdout();
    return status;
}

void register_plugin_command(CommandRegistration registration) {
    std::vector<CommandRegistration> &commands = session().records.commands;
    if (registration.name.empty()) {
        std::fputs("hostsim: the plug-in registered a command without a name; ignored\n", stderr);
        return;
    }
    const std::string name = registration.name;
    commands.push_back(std::move(registration));
    if (!the_interpreter)
        return;
    // The client data carries the command's place in the records, never dereferenced: the records
    // may grow, so a pointer into them would not stay valid.
    const auto index = static_cast<std::uintptr_t>(commands.size() - 1);
    auto *client_data = reinterpret_cast<ClientData>(index);  // NOLINT(performance-no-int-to-ptr)
    Tcl_CreateObjCommand(the_interpreter, name.c_str(), run_plugin_command, client_data, nullptr);
}

void show_message(const std::string &text) {
    session().records.messages.push_back(text);
    std::fprintf(stderr, "[message] %s\n", text.c_str());
}

void show_dialog(const std::string &text) {
    session().records.dialogs.push_back(text);
    std::fprintf(stderr, "[dialog] %s\n", text.c_str());
    if (window_hooks.show_dialog)
        window_hooks.show_dialog(text);
}

}  // namespace hostsim
