// The host interface from C++, as a test program linked with the plug-in's code uses it: undo
// records and their destruction, notifications in both modes, snapshots and lists.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/call_counts.h"
#include "hostsim/session.h"

namespace {

using hostsim::ObjectId;
using hostsim::SceneObject;

std::vector<std::string> events;

// Records what the host does with it.
class TracingRecord : public Undoable {
public:
    explicit TracingRecord(std::string name) : name_(std::move(name)) {}
    ~TracingRecord() override { events.push_back(name_ + " destroyed"); }
    void execute() override { events.push_back(name_ + " execute"); }
    void undo() override { events.push_back(name_ + " undo"); }

private:
    std::string name_;
};

int notified = 0;
void count_notification() {
    ++notified;
}

class HostInterface : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::reset_session();
        events.clear();
        notified = 0;
    }
    void TearDown() override { hostsim::reset_session(); }

    SceneObject *add(const char *name) {
        hostsim::Scene &scene = hostsim::current_scene();
        return scene.add_object(scene.world(), name, hostsim::kTypePoly);
    }
};

TEST_F(HostInterface, RecordsRunAndAreDestroyedWhenTheyFallOffTheHistory) {
    add_undoable("one", new TracingRecord("one"));
    add_undoable("two", new TracingRecord("two"));
    std::string error;
    ASSERT_TRUE(hostsim::undo(error));
    ASSERT_TRUE(hostsim::redo(error));  // the base redo performs execute again
    ASSERT_TRUE(hostsim::set_undo_depth(1, error));
    ASSERT_TRUE(hostsim::undo(error));
    add_undoable("three", new TracingRecord("three"));  // drops the undone "two"
    ASSERT_TRUE(hostsim::new_scene(error));
    const std::vector<std::string> expected = {"one execute",   "two execute",   "two undo",
                                               "two execute",   "one destroyed", "two undo",
                                               "three execute", "two destroyed", "three destroyed"};
    EXPECT_EQ(events, expected);
    std::size_t redo_calls = 0;
    ASSERT_TRUE(hostsim::call_count("Undoable::redo", redo_calls));
    EXPECT_EQ(redo_calls, 1u);
}

TEST_F(HostInterface, DeferredModeReportsOnceAfterTheBatchSyncModeAtOnce) {
    SceneObject *a = add("a");
    SceneObject *b = add("b");
    ac_add_selection_changed_callback(count_notification, 0);
    std::string error;
    ASSERT_TRUE(hostsim::select_objects({a->id, b->id}, error));
    EXPECT_EQ(notified, 1);

    for (bool sync : {false, true}) {
        hostsim::notifications().set_sync(sync);
        ASSERT_TRUE(hostsim::select_objects({a->id, b->id}, error));
        notified = 0;
        {
            hostsim::Notifications::Batch plugin_command(hostsim::notifications());
            ac_unselect_object(hostsim::handle_of(a->id));
            ac_unselect_object(hostsim::handle_of(b->id));
            ac_unselect_object(hostsim::handle_of(b->id));  // no change, no report
            EXPECT_EQ(notified, sync ? 2 : 0);
        }
        EXPECT_EQ(notified, 2 - !sync) << (sync ? "sync" : "deferred");
    }
    ac_remove_selection_changed_callback(count_notification);
    EXPECT_EQ(hostsim::notifications().count(), 0u);
}

TEST_F(HostInterface, SnapshotsAreOneMallocBlockAndRestoreLiveObjectsInOrder) {
    SceneObject *a = add("a");
    SceneObject *b = add("b");
    SceneObject *c = add("c");
    SelectionSnapshot *empty = ac_selection_get_snapshot();
    ASSERT_NE(empty, nullptr);
    std::string error;
    ASSERT_TRUE(hostsim::select_objects({c->id, a->id, b->id}, error));
    SelectionSnapshot *snapshot = ac_selection_get_snapshot();
    ASSERT_TRUE(hostsim::delete_objects({a->id}, error));
    ASSERT_TRUE(hostsim::select_objects({}, error));
    ac_selection_restore_from_snapshot(snapshot);
    EXPECT_EQ(hostsim::current_scene().selection().ids(), (std::vector<ObjectId>{c->id, b->id}));
    ac_selection_restore_from_snapshot(empty);
    EXPECT_EQ(hostsim::current_scene().selection().size(), 0u);
    std::free(snapshot);
    std::free(empty);
}

TEST_F(HostInterface, ListsAreTheHostsAndSafeForAnyHandle) {
    SceneObject *a = add("a");
    SceneObject *b = add("b");
    List *list = nullptr;
    list_add_item_head(&list, hostsim::handle_of(b->id));
    list_add_item_head(&list, hostsim::handle_of(a->id));
    list_add_item_head(&list, hostsim::handle_of(0xdeadbeef));
    ac_selection_select_objectlist(list);
    List *copy = list_clone(list);
    list_free(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(hostsim::current_scene().selection().ids(), (std::vector<ObjectId>{a->id, b->id}));
    List *selected = ac_selection_get_objects();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->data, hostsim::handle_of(a->id));
    ASSERT_NE(selected->next, nullptr);
    EXPECT_EQ(selected->next->next, nullptr);
    list_free(&selected);
    list_free(&copy);

    HostObject *garbage = hostsim::handle_of(0x1234567);
    EXPECT_EQ(object_exists(garbage), 0);
    EXPECT_EQ(ac_object_get_data(garbage), nullptr);
    EXPECT_EQ(ac_object_get_childrenlist(garbage), nullptr);
    object_set_visible(garbage, 0);
    object_set_userdata(garbage, "x");
    ac_unselect_object(garbage);
    ac_selection_restore_from_snapshot(nullptr);
    list_free(nullptr);
}

TEST_F(HostInterface, AnyTypeComesBackAsSet) {
    // Small types are answered from the object's state, others from the object: both must agree
    // with what was set, at the edges of the small range too, and after a type changes range.
    hostsim::Scene &scene = hostsim::current_scene();
    SceneObject *object = scene.add_object(scene.world(), "typed", hostsim::kTypePoly);
    HostObject *handle = hostsim::handle_of(object->id);
    EXPECT_EQ(ac_object_get_type(handle), hostsim::kTypePoly);
    for (const int type : {0, 3, 14, 15, 16, 999, -1, 2, INT_MIN, INT_MAX, 7}) {
        object->set_type(type);
        EXPECT_EQ(ac_object_get_type(handle), type);
        EXPECT_EQ(object->type(), type);
    }
    std::string error;
    ASSERT_TRUE(hostsim::delete_objects({object->id}, error)) << error;
    EXPECT_EQ(ac_object_get_type(handle), 7) << "a deleted object is still held until its step goes";
    EXPECT_EQ(object_exists(handle), 0);
}

TEST_F(HostInterface, TclCommandWithoutAnInterpreterIsLoggedAndFails) {
    EXPECT_NE(tcl_command("set x %d", 42), 0);
    EXPECT_EQ(hostsim::session().records.tcl_log, std::vector<std::string>{"set x 42"});
}

}  // namespace
