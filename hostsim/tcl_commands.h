// What the host:: command files share: the command table's row, the argument readers and the
// result builders. Internal to the Tcl bridge: nothing outside hostsim/tcl_*.cpp includes it.
#pragma once

#include <tcl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "hostsim/scene.h"

namespace hostsim {

using HostCommandProc = int (*)(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

// What a command does to what the window shows: nothing (a query), nothing when given only its
// required arguments (a get-or-set command asked to get), or possibly anything.
enum class CommandEffect { kQuery, kGetOrSet, kChanges };

// One host:: command. objv[0] is the command itself; the dispatcher has checked the number of
// arguments against the row before proc runs.
struct HostCommand {
    const char *name;
    int min_arguments;
    int max_arguments;  // -1: any number
    const char *usage;
    HostCommandProc proc;
    CommandEffect effect;
};

// A group of commands, as one of the command files lists it. The rows are static; nothing owned.
struct HostCommandGroup {
    const HostCommand *commands;
    std::size_t count;
};

HostCommandGroup scene_commands();      // tcl_scene_commands.cpp
HostCommandGroup selection_commands();  // tcl_selection_commands.cpp: selection and undo
HostCommandGroup record_commands();     // tcl_record_commands.cpp: records, callbacks, plug-in

// host::quit and `exit`: asks the bridge for a shut-down with code (tcl_bridge.cpp).
void request_quit(int code);

// Results and errors (tcl_arguments.cpp). fail sets message as the result and returns TCL_ERROR.
int fail(Tcl_Interp *interp, const std::string &message);
Tcl_Obj *new_text(const std::string &text);
Tcl_Obj *new_id(ObjectId id);
Tcl_Obj *id_list(const std::vector<ObjectId> &ids);
Tcl_Obj *text_list(const std::vector<std::string> &texts);
std::string text_of(Tcl_Obj *object);

// Argument readers: each returns false (or null) with the interpreter's result set to the error.
bool get_integer(Tcl_Interp *interp, Tcl_Obj *object, const char *what, long long &value);
// Any integer; non-positive ones become 0, which names no object.
bool get_id(Tcl_Interp *interp, Tcl_Obj *object, ObjectId &id);
// The object of the scene's tree named by object; null with the error set otherwise.
SceneObject *get_object(Tcl_Interp *interp, Tcl_Obj *object);
// The ids of objv[1..], each word an id or a list of ids, every one an object of the scene.
bool get_objects(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], std::vector<ObjectId> &ids);
bool get_boolean(Tcl_Interp *interp, Tcl_Obj *object, bool &value);
// With no argument the record as a list; "-clear" empties it; anything else is an error.
int list_or_clear(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], std::vector<std::string> &record);

}  // namespace hostsim
