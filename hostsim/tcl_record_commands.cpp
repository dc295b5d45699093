// The host:: commands that observe and steer the plug-in: the records of what it asked of the
// host, call counts, callbacks, the version, its entry points, and quitting.
#include <tcl.h>

#include <string>
#include <vector>

#include "hostsim/call_counts.h"
#include "hostsim/plugin_loader.h"
#include "hostsim/session.h"
#include "hostsim/tcl_commands.h"
#include "hostsim/tcl_versions.h"

namespace hostsim {

namespace {

// Returns the session's message record as a list, or empties it on "-clear"; list_or_clear rejects
// any other word. The row is kGetOrSet, so only the clearing form counts as a change to what the
// window shows.
int cmd_messages(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    return list_or_clear(interp, objc, objv, session().records.messages);
}

// Like host::messages, but for the dialog record.
int cmd_dialogs(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    return list_or_clear(interp, objc, objv, session().records.dialogs);
}

// Like host::messages, but for the record that session().records.tcl_log keeps.
int cmd_tcllog(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    return list_or_clear(interp, objc, objv, session().records.tcl_log);
}

// The row demands exactly one argument, so objv[1] is always there. "-clear" resets every count
// instead of naming a function. A name call_count does not know is an error, not a count of 0.
int cmd_calls(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    const std::string name = text_of(objv[1]);
    if (name == "-clear") {
        clear_call_counts();
        return TCL_OK;
    }
    std::size_t count = 0;
    if (!call_count(name, count))
        return fail(interp, "\"" + name + "\" is no function of the host interface");
    // The count goes out as a wide integer, so a size_t beyond an int's range is not cut.
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(count)));
    return TCL_OK;
}

// Each menu item becomes a three-element list {label command help}; an empty record gives an empty
// list. Appends pass a null interpreter because the lists are fresh and unshared.
int cmd_menu(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    for (const MenuItem &item : session().records.menu)
        Tcl_ListObjAppendElement(nullptr, list, text_list({item.label, item.command, item.help}));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

// Each registration becomes {name argument_count}. A checked one becomes {name argument_count
// usage description}, so scripts must tell the two forms apart by length.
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

// Reports notifications().count() as a wide integer; nothing is changed.
int cmd_callbacks(Tcl_Interp *interp, int, Tcl_Obj *const[]) {
    Tcl_SetObjResult(interp, Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(notifications().count())));
    return TCL_OK;
}

// Get-or-set. A value get_boolean rejects leaves the setting as it was. The result is always the
// setting after any change, as 1 or 0.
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

// The whole option set is copied, one field is changed and the set is written back, so the other
// options keep their values. get_boolean writes straight into the copy; on failure the copy is
// dropped and set_host_options never runs.
int cmd_reentrantcallbacks(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc > 1) {
        HostOptions options = host_options();
        if (!get_boolean(interp, objv[1], options.reentrant_callbacks))
            return TCL_ERROR;
        set_host_options(options);
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj(host_options().reentrant_callbacks ? 1 : 0));
    return TCL_OK;
}

// 5.0 and 21 read as "5.0 21": the number keeps its decimal point, a whole revision does not.
Tcl_Obj *version_number_object(double value, bool keep_point) {
    // A revision of 21.0 with keep_point false equals its truncation and becomes the wide integer
    // 21. A number of 5.0 with keep_point true stays a double and prints as "5.0". Any fractional
    // value, such as 21.5, stays a double either way.
    if (!keep_point && value == static_cast<double>(static_cast<long long>(value)))
        return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value));
    return Tcl_NewDoubleObj(value);
}

// The row allows zero to two arguments. A single argument is refused here because number and
// revision are set together.
int cmd_version(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    if (objc == 2)
        return fail(interp, "wrong # args: should be \"host::version ?NUMBER REVISION?\"");
    HostVersion &version = session().version;
    if (objc == 3) {
        double number = 0;
        double revision = 0;
        // Both words are parsed before either is stored, so a bad revision leaves the version
        // untouched.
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

// The entry-point name is checked before the module, so a misspelled name is reported even when no
// plug-in is loaded.
int cmd_plugin(Tcl_Interp *interp, int, Tcl_Obj *const objv[]) {
    const std::string what = text_of(objv[1]);
    if (what != "init" && what != "exit" && what != "about" && what != "info")
        return fail(interp, "bad entry point \"" + what + "\": must be init, exit, about or info");
    PluginModule &module = plugin_module();
    if (!module.loaded())
        return fail(interp, "no plug-in is loaded");
    if (what == "init" || what == "exit") {
        // The status that init or exit returns is the command's result, not a Tcl error, whatever
        // its value.
        const int status = what == "init" ? module.init() : module.exit();
        Tcl_SetObjResult(interp, Tcl_NewIntObj(status));
        return TCL_OK;
    }
    // A null text from about or info gives an empty result.
    const char *text = what == "about" ? module.about() : module.info();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text ? text : "", -1));
    return TCL_OK;
}

// Unwinds every evaluation under way, catch or no catch; whoever started the outermost one
// sees quit_requested() and shuts down.
int cmd_quit(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    // Only the low eight bits of the code are kept: 256 becomes 0 and -1 becomes 255. The quit is
    // recorded before the unwinding starts. The error is still returned, so a Tcl older than 8.6,
    // which cannot cancel, at least unwinds to the first catch.
    long long code = 0;
    if (objc > 1 && !get_integer(interp, objv[1], "an exit code", code))
        return TCL_ERROR;
    request_quit(static_cast<int>(code & 0xff));
    unwind_evaluations(interp, "hostsim is quitting");
    return fail(interp, "hostsim is quitting");
}

// Argument counts exclude the command word. Effect tells the bridge whether the window's
// scene_changed hook may need to run.
const HostCommand kRecordCommands[] = {
    {"messages", 0, 1, "?-clear?", cmd_messages, CommandEffect::kGetOrSet},
    {"dialogs", 0, 1, "?-clear?", cmd_dialogs, CommandEffect::kGetOrSet},
    {"tcllog", 0, 1, "?-clear?", cmd_tcllog, CommandEffect::kGetOrSet},
    {"calls", 1, 1, "NAME|-clear", cmd_calls, CommandEffect::kQuery},
    {"menu", 0, 0, "", cmd_menu, CommandEffect::kQuery},
    {"commands", 0, 0, "", cmd_commands, CommandEffect::kQuery},
    {"callbacks", 0, 0, "", cmd_callbacks, CommandEffect::kQuery},
    {"synccallbacks", 0, 1, "?0|1?", cmd_synccallbacks, CommandEffect::kGetOrSet},
    {"reentrantcallbacks", 0, 1, "?0|1?", cmd_reentrantcallbacks, CommandEffect::kGetOrSet},
    {"version", 0, 2, "?NUMBER REVISION?", cmd_version, CommandEffect::kGetOrSet},
    {"plugin", 1, 1, "init|exit|about|info", cmd_plugin, CommandEffect::kChanges},
    {"quit", 0, 1, "?CODE?", cmd_quit, CommandEffect::kChanges},
};

}  // namespace

// The count comes from the array's size, so adding a row needs no other change.
HostCommandGroup record_commands() {
    return {kRecordCommands, sizeof kRecordCommands / sizeof kRecordCommands[0]};
}

}  // namespace hostsim
