/*
 * Initialises the real plug-in once per process in hostsim and keeps its registered handlers by
 * name. Each command then gets a writable argv inside a notification batch and a plug-in call
 * scope, and the label texts it writes are read back from the Tcl log.
 */
#include "tests/model/plugin_in_hostsim.h"

#include <cstdio>

#include "host/plugin_entry.h"
#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/session.h"

namespace model_test {

const Handlers &plugin_handlers() {
    static const Handlers handlers = [] {
        hostsim::reset_session();
        PluginInitRecord record{nullptr, "/nonexistent"};
        Handlers found;
        // A failed init leaves the map empty, and run_seed then reports zero commands instead of
        // 20.
        if (AC3DPluginInit(&record) != 0)
            return found;
        for (const hostsim::CommandRegistration &command : hostsim::session().records.commands)
            found[command.name] = command.handler;
        return found;
    }();
    return handlers;
}

void run_command(const std::string &name, const std::string &argument, bool with_argument,
                 const char *second) {
    std::string name_copy = name;
    std::string argument_copy = argument;
    std::string second_copy = second != nullptr ? second : "";
    char *argv[] = {name_copy.data(), with_argument ? argument_copy.data() : nullptr,
                    second != nullptr ? second_copy.data() : nullptr, nullptr};
    hostsim::Notifications::Batch batch(hostsim::notifications());
    hostsim::PluginCallScope scope;
    // argc is 3 with a second argument, 2 with an argument, else 1; at() throws for an
    // unregistered name.
    plugin_handlers().at(name)(second != nullptr ? 3 : with_argument ? 2 : 1, argv);
}

void read_labels(std::array<std::string, LAYER_COUNT> &labels) {
    for (const std::string &command : hostsim::session().records.tcl_log) {
        int layer = -1;
        int again = -1;
        char count[32] = {};
        // Only lines like ".layer.frm3.txtobjs3 configure -text 5", with both numbers equal and in
        // range, count. Later lines overwrite earlier ones.
        if (std::sscanf(command.c_str(), ".layer.frm%d.txtobjs%d configure -text %31s", &layer, &again,
                        count) == 3 &&
            layer == again && layer >= 0 && layer < LAYER_COUNT)
            labels[layer] = count;
    }
    // Clearing the log lets the next read see only new writes.
    hostsim::session().records.tcl_log.clear();
}

}  // namespace model_test
