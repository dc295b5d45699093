// The script command handlers when a host passes no argument: a host that does not check
// argument counts may call a handler with argv[1] missing or null. Nothing may happen then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/plugin_entry.h"
#include "hostsim/call_counts.h"
#include "hostsim/session.h"

namespace {

TEST(Handlers, WithoutTheirArgumentDoNothing) {
    hostsim::reset_session();
    PluginInitRecord record{nullptr, "/nonexistent"};
    ASSERT_EQ(AC3DPluginInit(&record), 0);

    hostsim::Scene &scene = hostsim::current_scene();
    hostsim::SceneObject *object = scene.add_object(scene.world(), "a", hostsim::kTypePoly);
    std::string error;
    ASSERT_TRUE(hostsim::select_objects({object->id}, error)) << error;

    std::vector<hostsim::CommandRegistration> with_argument;
    for (const auto &command : hostsim::session().records.commands) {
        if (command.argument_count >= 1)
            with_argument.push_back(command);
    }
    // show, hide, move, usedata, select, deselect, isolate, rename, selectionmarks, lock,
    // savestate, restorestate, deletestate, nolayer.
    ASSERT_EQ(with_argument.size(), 14u);

    hostsim::clear_call_counts();
    for (const auto &command : with_argument) {
        std::string name = command.name;
        char *missing[] = {name.data(), nullptr};
        command.handler(1, missing);
        char *null_element[] = {name.data(), nullptr, nullptr};
        command.handler(2, null_element);
        // A command taking two arguments given only the first.
        std::string layer = "3";
        char *first_only[] = {name.data(), layer.data(), nullptr, nullptr};
        if (command.argument_count == 2) {
            command.handler(2, first_only);
            command.handler(3, first_only);
        }
    }
    EXPECT_EQ(hostsim::total_call_count(), 0u);
    EXPECT_TRUE(hostsim::session().records.messages.empty());
    EXPECT_TRUE(hostsim::undo_history().undo_names().empty());
    EXPECT_TRUE(object->state->visible);
    EXPECT_FALSE(object->has_data());

    AC3DPluginExit();
}

}  // namespace
