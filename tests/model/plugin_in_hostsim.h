// The real plug-in in hostsim, as the random runs drive it: initialised once, as the host does at
// start, and its registered commands called exactly as the host calls them.
#pragma once

#include <array>
#include <map>
#include <string>

#include "host/host.h"
#include "layers/layer_node.h"

namespace model_test {

using Handlers = std::map<std::string, CommandHandler>;

// Initialises the plug-in once per process, as the host does at start, and
// keeps its handlers: the host's records are emptied between runs, the
// registrations with them. The handlers are the plug-in's; the map lives as long as the process.
const Handlers &plugin_handlers();

// Calls a registered command the way the host's Tcl command does: writable
// argument copies, in a notification batch, marked as a call into the plug-in.
// second, when not null, is a second argument; the caller keeps it.
void run_command(const std::string &name, const std::string &argument, bool with_argument,
                 const char *second = nullptr);

// The labels as the plug-in last wrote them, read from the tcl_command log.
void read_labels(std::array<std::string, LAYER_COUNT> &labels);

}  // namespace model_test
