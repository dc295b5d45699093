// The interpreter's life, the order of the output, the host:: commands' dispatcher and the
// plug-in's side of the bridge (its registered commands, tcl_command, messages and dialogs).
// The host:: commands themselves live in tcl_*_commands.cpp.
#include "hostsim/tcl_bridge.h"

#include <tcl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/session.h"
#include "hostsim/tcl_commands.h"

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
// The host:: commands (the groups in tcl_*_commands.cpp) behind one dispatcher.

// Whether the window has nothing new to show after command ran with objc words.
bool only_reads(const HostCommand &command, int objc) {
    switch (command.effect) {
    case CommandEffect::kQuery:
        return true;
    case CommandEffect::kGetOrSet:
        return objc - 1 == command.min_arguments;
    case CommandEffect::kChanges:
        break;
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
    for (const HostCommandGroup group : {scene_commands(), selection_commands(), record_commands()}) {
        for (std::size_t index = 0; index < group.count; ++index) {
            const HostCommand &command = group.commands[index];
            const std::string name = std::string("::host::") + command.name;
            Tcl_CreateObjCommand(interp, name.c_str(), dispatch_host_command,
                                 const_cast<HostCommand *>(&command), nullptr);
            // A script's `exit` shuts the host down properly, as host::quit does.
            if (std::string(command.name) == "quit")
                Tcl_CreateObjCommand(interp, "::exit", dispatch_host_command,
                                     const_cast<HostCommand *>(&command), nullptr);
        }
    }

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
    if (the_interpreter)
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

void request_quit(int code) {
    quit_asked = true;
    quit_code = code;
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
