#include "hostsim/gui.h"

#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "hostsim/gui_view.h"
#include "hostsim/tcl_bridge.h"
#include "hostsim/tcl_versions.h"

namespace hostsim {

// gui.tcl and view.tcl, embedded at build time (see CMakeLists.txt) so the program works from any folder.
extern const char kWindowScript[];

namespace {

bool refresh_pending = false;
bool refreshing = false;

// Evaluates words as one command at global level, leaving the interpreter's result and error
// state as they were: the plug-in may be in the middle of a command of its own. Returns false
// (with the error on standard error) when the command failed.
bool call_window(Tcl_Interp *interp, std::initializer_list<const char *> words) {
    Tcl_Obj *command = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(command);
    for (const char *word : words)
        Tcl_ListObjAppendElement(nullptr, command, Tcl_NewStringObj(word, -1));
    int status = TCL_OK;
    {
        const KeptInterpState kept(interp);
        status = Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
        if (status == TCL_ERROR) {
            const char *info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
            flush_output();
            std::fprintf(stderr, "hostsim: the window: %s\n", info ? info : Tcl_GetStringResult(interp));
        }
    }
    Tcl_DecrRefCount(command);
    return status != TCL_ERROR;
}

bool window_exists() {
    return interpreter() != nullptr && Tk_GetNumMainWindows() > 0;
}

void refresh_when_idle(ClientData) {
    refresh_pending = false;
    if (!window_exists())
        return;
    refreshing = true;
    call_window(interpreter(), {"::hostgui::refresh"});
    refreshing = false;
}

// Many changes in a row (a script, a plug-in command walking the scene) make one refresh, once
// the program is idle again. The refresh's own reads of the scene change nothing.
void schedule_refresh() {
    if (refreshing || refresh_pending || !window_exists())
        return;
    refresh_pending = true;
    Tcl_DoWhenIdle(refresh_when_idle, nullptr);
}

void show_dialog_box(const std::string &text) {
    if (!window_exists())
        return;
    call_window(interpreter(), {"::hostgui::show_dialog", text.c_str()});
}

}  // namespace

bool start_window(std::string &error) {
    Tcl_Interp *interp = interpreter();
    if (!interp) {
        error = "no Tcl interpreter is running";
        return false;
    }
    if (Tk_Init(interp) != TCL_OK) {
        error = std::string("Tk cannot start: ") + Tcl_GetStringResult(interp);
        return false;
    }
    register_view_commands(interp);
    if (Tcl_EvalEx(interp, kWindowScript, -1, TCL_EVAL_GLOBAL) != TCL_OK ||
        Tcl_EvalEx(interp, "::hostgui::build", -1, TCL_EVAL_GLOBAL) != TCL_OK) {
        const char *info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
        error =
            std::string("the main window cannot be built: ") + (info ? info : Tcl_GetStringResult(interp));
        Tcl_EvalEx(interp, "destroy .", -1, TCL_EVAL_GLOBAL);
        return false;
    }
    set_window_hooks({schedule_refresh, show_dialog_box});
    return true;
}

void set_window_scene_file(const std::string &path) {
    if (!window_exists())
        return;
    call_window(interpreter(), {"::hostgui::set_scene_file", path.c_str()});
    schedule_refresh();
}

void update_window() {
    if (window_exists())
        call_window(interpreter(), {"update"});
}

void run_window() {
    while (!quit_requested() && window_exists())
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

}  // namespace hostsim
