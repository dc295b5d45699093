// The scenario host's script side (hostsim/script_side.h): no interpreter. What the plug-in asks
// of it is kept in the session's records, and the scenario prints it.
#include <cstdio>
#include <utility>

#include "hostsim/plugin_runtime.h"
#include "hostsim/script_side.h"
#include "hostsim/session.h"

namespace hostsim {

int evaluate_for_plugin(const std::string &command) {
    session().records.tcl_log.push_back(command);
    return 0;  // TCL_OK: as if the dialog's script had run it
}

void register_plugin_command(CommandRegistration registration) {
    if (registration.name.empty()) {
        std::fputs("scenario host: the plug-in registered a command without a name; ignored\n", stderr);
        return;
    }
    session().records.commands.push_back(std::move(registration));
}

void show_message(const std::string &text) {
    session().records.messages.push_back(text);
}

void show_dialog(const std::string &text) {
    session().records.dialogs.push_back(text);
}

void flush_output() {
    flush_plugin_output();
}

}  // namespace hostsim
