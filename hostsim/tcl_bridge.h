// hostsim's Tcl interpreter: the host:: commands scripts drive a session with, the plug-in's
// registered commands, tcl_command, and the records of messages and dialogs.
#pragma once

#include <string>

#include "hostsim/host_records.h"
#include "hostsim/script_side.h"

struct Tcl_Interp;

namespace hostsim {

// Creates the interpreter (Tcl_Init, the host:: commands, `exit` as host::quit) and installs the
// output flushing around calls into the plug-in. Call Tcl_FindExecutable first. False with error
// when Tcl cannot start; the interpreter is then not kept.
bool start_interpreter(std::string &error);

// The interpreter, or null when none runs. Owned by the bridge.
Tcl_Interp *interpreter();

// Deletes the interpreter and forgets the plug-in's commands with it.
void stop_interpreter();

// Evaluates script at global level; result gets the result or the error message (errorInfo
// when with_error_info). Returns the Tcl status; TCL_ERROR when no interpreter runs.
int evaluate(const std::string &script, std::string &result, bool with_error_info = false);

// Evaluates a script file as `source` does; the same results as evaluate.
int evaluate_file(const std::string &path, std::string &result);

// host::quit (and `exit`) ask for a shut-down: the running evaluation is unwound and the
// caller of evaluate checks here. Reset by nothing: a quit stays asked for.
bool quit_requested();
int quit_exit_code();

// The script side of the host interface (script_side.h), with Tcl:
//   evaluate_for_plugin: logged, evaluated at global level, the error (if any) not raised;
//   register_plugin_command: recorded and created as a Tcl command;
//   show_message, show_dialog: recorded and echoed on standard error;
//   flush_output: Tcl's standard output channel (while an interpreter runs), then C's stdout.

// The windowed mode's hooks (gui.cpp); null members: nothing more happens. Plain function
// pointers, nothing owned; cleared by stop_interpreter.
struct WindowHooks {
    // Something the window shows may have changed: a host:: command other than a pure query
    // ran, or a call into the plug-in returned.
    void (*scene_changed)() = nullptr;
    // windows_message_dialog, once recorded and echoed: shows text in a modal box and returns
    // when it is closed.
    void (*show_dialog)(const std::string &text) = nullptr;
};
void set_window_hooks(WindowHooks hooks);

}  // namespace hostsim
