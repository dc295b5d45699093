// What the host interface (host_api.cpp) asks of the host's script side: evaluating the commands
// the plug-in formats with tcl_command, making its registered commands callable, showing its
// messages and dialogs. hostsim's script side is its Tcl interpreter (tcl_bridge.cpp); the
// scenario host's, which runs without Tcl (standin/), records the texts instead.
#pragma once

#include <string>

#include "hostsim/host_records.h"

namespace hostsim {

// tcl_command: the formatted command, kept in the records and evaluated where there is an
// interpreter; returns the Tcl status (0 for ok).
int evaluate_for_plugin(const std::string &command);

// ac_add_command, ac_add_command_full: recorded, and made callable by the script side.
void register_plugin_command(CommandRegistration registration);

// display_message / windows_message_dialog: recorded and shown.
void show_message(const std::string &text);
void show_dialog(const std::string &text);

// Sends out whatever the host's script side and the plug-in printed so far, in order.
void flush_output();

}  // namespace hostsim
