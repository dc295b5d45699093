// What the plug-in asked of the host that the host only keeps: its messages, modal dialogs,
// evaluated Tcl commands, Tools menu entries and registered script commands.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace hostsim {

struct MenuItem {
    std::string label;
    std::string command;
    std::string help;
};

struct CommandRegistration {
    std::string name;
    CommandHandler handler = nullptr;
    bool checked = false;     // registered with ac_add_command_full: the count is checked
    int argument_count = -1;  // -1 for ac_add_command
    std::string argument_kind;
    std::string usage;
    std::string description;
};

struct HostRecords {
    std::vector<std::string> messages;  // display_message, formatted
    std::vector<std::string> dialogs;   // windows_message_dialog
    std::vector<std::string> tcl_log;   // tcl_command, formatted
    std::vector<MenuItem> menu;
    std::vector<CommandRegistration> commands;  // in registration order, repeats kept
};

}  // namespace hostsim
