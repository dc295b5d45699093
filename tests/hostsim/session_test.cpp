// The host interface from C++, as a test program linked with the plug-in's code uses it: undo
// records and their destruction, notifications in both modes, snapshots and lists.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "hostsim/call_counts.h"
#include "hostsim/session.h"

namespace {

using hostsim::ObjectId;
using hostsim::SceneObject;

// Every TracingRecord appends to this one list, so the order of its entries shows the order in
// which the host called the records. SetUp clears it before each test.
std::vector<std::string> events;

// Records what the host does with it.
class TracingRecord : public Undoable {
public:
    explicit TracingRecord(std::string name) : name_(std::move(name)) {}
    // Destruction is logged too, so the test sees when the host lets go of each record and not
    // only when it runs it.
    ~TracingRecord() override { events.push_back(name_ + " destroyed"); }
    void execute() override { events.push_back(name_ + " execute"); }
    void undo() override { events.push_back(name_ + " undo"); }

private:
    std::string name_;
};

// Counts the selection-change reports that reach count_notification. SetUp resets it, and the
// notification test zeroes it again before each batch.
int notified = 0;
void count_notification() {
    ++notified;
}

class HostInterface : public ::testing::Test {
protected:
    // Each test starts from a fresh session with the shared logs emptied, because the globals
    // above outlive single tests.
    void SetUp() override {
        hostsim::reset_session();
        events.clear();
        notified = 0;
    }
    void TearDown() override { hostsim::reset_session(); }

    // Adds a polygon object directly under the world of the current scene and returns it.
    SceneObject *add(const char *name) {
        hostsim::Scene &scene = hostsim::current_scene();
        return scene.add_object(scene.world(), name, hostsim::kTypePoly);
    }
};

// Trace: one and two execute; undo reverses two; redo runs two again; depth 1 destroys one; undo
// reverses two again; adding three runs it and drops the undone two; the new scene destroys three.
TEST_F(HostInterface, RecordsRunAndAreDestroyedWhenTheyFallOffTheHistory) {
    add_undoable("one", new TracingRecord("one"));
    add_undoable("two", new TracingRecord("two"));
    std::string error;
    ASSERT_TRUE(hostsim::undo(error));
    ASSERT_TRUE(hostsim::redo(error));  // the base redo performs execute again
    // With a depth of one the older record, one, no longer fits and is destroyed at once. The
    // undone-then-redone two stays.
    ASSERT_TRUE(hostsim::set_undo_depth(1, error));
    ASSERT_TRUE(hostsim::undo(error));
    add_undoable("three", new TracingRecord("three"));  // drops the undone "two"
    // Starting a new scene clears the history and destroys three, the last record still held.
    ASSERT_TRUE(hostsim::new_scene(error));
    const std::vector<std::string> expected = {"one execute",   "two execute",   "two undo",
                                               "two execute",   "one destroyed", "two undo",
                                               "three execute", "two destroyed", "three destroyed"};
    EXPECT_EQ(events, expected);
    // redo was reached once through the base class, whose default runs execute again. That is why
    // "two execute" appears twice in the log.
    std::size_t redo_calls = 0;
    ASSERT_TRUE(hostsim::call_count("Undoable::redo", redo_calls));
    EXPECT_EQ(redo_calls, 1u);
}

TEST_F(HostInterface, DeferredModeReportsOnceAfterTheBatchSyncModeAtOnce) {
    SceneObject *a = add("a");
    SceneObject *b = add("b");
    ac_add_selection_changed_callback(count_notification, 0);
    std::string error;
    // Selecting two objects in one call yields a single report, not one per object.
    ASSERT_TRUE(hostsim::select_objects({a->id, b->id}, error));
    EXPECT_EQ(notified, 1);

    for (bool sync : {false, true}) {
        hostsim::notifications().set_sync(sync);
        // Reselecting both gives each unselect below a real change to report. The report this call
        // causes is discarded by the reset that follows.
        ASSERT_TRUE(hostsim::select_objects({a->id, b->id}, error));
        notified = 0;
        {
            // The batch stands for one plug-in command. In deferred mode its reports wait until it
            // ends; in sync mode they go out at once.
            hostsim::Notifications::Batch plugin_command(hostsim::notifications());
            ac_unselect_object(hostsim::handle_of(a->id));
            ac_unselect_object(hostsim::handle_of(b->id));
            ac_unselect_object(hostsim::handle_of(b->id));  // no change, no report
            EXPECT_EQ(notified, sync ? 2 : 0);
        }
        // Deferred: the two changes in the batch collapse to one report at its end, so 2 - 1 = 1.
        // Sync: the two immediate reports stand and the end of the batch adds none, so 2 - 0 = 2.
        EXPECT_EQ(notified, 2 - !sync) << (sync ? "sync" : "deferred");
    }
    ac_remove_selection_changed_callback(count_notification);
    // After the only callback is removed, the notifications object counts zero.
    EXPECT_EQ(hostsim::notifications().count(), 0u);
}

TEST_F(HostInterface, SnapshotsAreOneMallocBlockAndRestoreLiveObjectsInOrder) {
    SceneObject *a = add("a");
    SceneObject *b = add("b");
    SceneObject *c = add("c");
    // This snapshot is taken with nothing selected, yet it is still a real block, so restoring it
    // later clears the selection.
    SelectionSnapshot *empty = ac_selection_get_snapshot();
    ASSERT_NE(empty, nullptr);
    std::string error;
    // The order c, a, b differs from the creation order, so the restore check shows that the
    // snapshot keeps the selection order.
    ASSERT_TRUE(hostsim::select_objects({c->id, a->id, b->id}, error));
    SelectionSnapshot *snapshot = ac_selection_get_snapshot();
    // a is deleted after the snapshot, so the restore must skip it and still keep c before b.
    ASSERT_TRUE(hostsim::delete_objects({a->id}, error));
    ASSERT_TRUE(hostsim::select_objects({}, error));
    ac_selection_restore_from_snapshot(snapshot);
    EXPECT_EQ(hostsim::current_scene().selection().ids(), (std::vector<ObjectId>{c->id, b->id}));
    ac_selection_restore_from_snapshot(empty);
    EXPECT_EQ(hostsim::current_scene().selection().size(), 0u);
    // Snapshots are released with plain free, as single malloc blocks.
    std::free(snapshot);
    std::free(empty);
}

TEST_F(HostInterface, ListsAreTheHosts) {
    SceneObject *a = add("a");
    SceneObject *b = add("b");
    List *list = nullptr;
    // Adding at the head reverses the order: b goes in first, then a in front of it, giving the
    // list a, b.
    list_add_item_head(&list, hostsim::handle_of(b->id));
    list_add_item_head(&list, hostsim::handle_of(a->id));
    ac_selection_select_objectlist(list);
    List *copy = list_clone(list);
    // list_free takes the list's address and leaves the caller's pointer null.
    list_free(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(hostsim::current_scene().selection().ids(), (std::vector<ObjectId>{a->id, b->id}));
    // The host returns a new list that the caller frees. This one must hold exactly two nodes,
    // starting with a.
    List *selected = ac_selection_get_objects();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->data, hostsim::handle_of(a->id));
    ASSERT_NE(selected->next, nullptr);
    EXPECT_EQ(selected->next->next, nullptr);
    list_free(&selected);
    list_free(&copy);
    // A null snapshot and a null list address are passed only to show that the host returns from
    // them without stopping the test.
    ac_selection_restore_from_snapshot(nullptr);
    list_free(nullptr);
}

// Each host function that takes an object, called with a handle the scene does not hold.
const std::pair<const char *, void (*)(HostObject *)> kObjectFunctions[] = {
    {"ac_object_get_childrenlist", [](HostObject *object) { ac_object_get_childrenlist(object); }},
    {"ac_object_get_num_children", [](HostObject *object) { ac_object_get_num_children(object); }},
    {"ac_object_get_type", [](HostObject *object) { ac_object_get_type(object); }},
    {"ac_object_get_data", [](HostObject *object) { ac_object_get_data(object); }},
    {"object_set_userdata", [](HostObject *object) { object_set_userdata(object, "x"); }},
    {"object_set_visible", [](HostObject *object) { object_set_visible(object, 0); }},
    {"ac_unselect_object", [](HostObject *object) { ac_unselect_object(object); }},
    {"ac_selection_select_objectlist",
     [](HostObject *object) {
         // A one-node list on the stack is enough to hand the stale handle to the function that
         // takes a list.
         List node{object, nullptr};
         ac_selection_select_objectlist(&node);
     }},
};

using HostInterfaceDeathTest = HostInterface;

// Each host function in kObjectFunctions is called with four ids the scene cannot serve. Each call
// must stop the process, naming the function, the id and why the id is stale.
TEST_F(HostInterfaceDeathTest, AStaleHandleStopsTheHostNamingTheFunctionAndTheHandle) {
    const ObjectId released_id = add("released")->id;
    std::string error;
    ASSERT_TRUE(hostsim::delete_objects({released_id}, error));
    const ObjectId held_id = add("held")->id;
    ASSERT_TRUE(hostsim::delete_objects({held_id}, error));  // held by the history
    ASSERT_TRUE(hostsim::set_undo_depth(1, error));          // lets the first delete go: its id is free
    // released is now neither live nor held, so the host cannot tell it from an id never handed
    // out. held still sits in the history as a deleted object.
    ASSERT_EQ(hostsim::current_scene().find_held(released_id), nullptr);
    const std::pair<ObjectId, const char *> kStale[] = {
        {held_id, "a deleted object"},
        {released_id, "no object of this scene"},
        {0x1234567, "no object of this scene"},
        {0, "no object of this scene"},
    };
    for (const auto &[function, call] : kObjectFunctions) {
        for (const auto &[id, what] : kStale) {
            // Each call runs in a child process. The child must exit with kStaleHandleExit, and
            // its stderr must match the pattern naming the function, the id and the reason.
            EXPECT_EXIT(call(hostsim::handle_of(id)), ::testing::ExitedWithCode(hostsim::kStaleHandleExit),
                        std::string("hostsim: fatal: ") + function + " called with the stale handle " +
                            std::to_string(id) + " .*" + what)
                << function << " " << id;
        }
        // object_exists does not stop the process. It answers 0 for the held, deleted object.
        EXPECT_EQ(object_exists(hostsim::handle_of(held_id)), 0);
    }
}

TEST_F(HostInterface, LenientAnswersStaleHandlesAsIfNothingWereThere) {
    hostsim::HostOptions options;
    options.lenient = true;
    hostsim::set_host_options(options);
    // In lenient mode an id that was never issued reads as absent: 0, null lists and data, and
    // type -1. The setters do nothing.
    HostObject *garbage = hostsim::handle_of(0x1234567);
    EXPECT_EQ(object_exists(garbage), 0);
    EXPECT_EQ(ac_object_get_data(garbage), nullptr);
    EXPECT_EQ(ac_object_get_childrenlist(garbage), nullptr);
    EXPECT_EQ(ac_object_get_type(garbage), -1);
    object_set_visible(garbage, 0);
    object_set_userdata(garbage, "x");
    ac_unselect_object(garbage);
    List node{garbage, nullptr};
    ac_selection_select_objectlist(&node);
    // The stale handle in the list adds nothing to the selection.
    EXPECT_EQ(hostsim::current_scene().selection().size(), 0u);
}

TEST_F(HostInterface, WithoutAHandleTableObjectExistsSearchesTheTreeAndAgrees) {
    SceneObject *a = add("a");
    SceneObject *below = hostsim::current_scene().add_object(a, "below", hostsim::kTypePoly);
    SceneObject *deleted = add("deleted");
    // The ids are copied while every object is alive, and the pointer to deleted is not used after
    // the delete below. 0 and 0xdeadbeef were never issued.
    const std::vector<ObjectId> ids = {
        hostsim::current_scene().world()->id, a->id, below->id, deleted->id, 0, 0xdeadbeef};
    std::string error;
    ASSERT_TRUE(hostsim::delete_objects({deleted->id}, error));
    std::vector<int> with_table;
    for (ObjectId id : ids)
        with_table.push_back(object_exists(hostsim::handle_of(id)));
    hostsim::HostOptions options;
    options.handle_table = false;
    // With the table off, object_exists has to search the scene tree, so below, nested under a, is
    // only found by descending into a.
    hostsim::set_host_options(options);
    std::vector<int> without_table;
    for (ObjectId id : ids)
        without_table.push_back(object_exists(hostsim::handle_of(id)));
    EXPECT_EQ(without_table, with_table);
    // world, a and below exist; deleted, 0 and 0xdeadbeef do not.
    EXPECT_EQ(with_table, (std::vector<int>{1, 1, 1, 0, 0, 0}));
}

// A callback that unselects the first selected object, recording how deep in its own calls it is.
std::vector<int> unselecting_depths;
// The current nesting depth of unselect_first. It rises on entry and falls on exit, so a value
// above 1 means the callback was entered from inside itself.
int unselecting_depth = 0;
void unselect_first() {
    ++unselecting_depth;
    unselecting_depths.push_back(unselecting_depth);
    // Unselecting changes the selection again and starts another report. The reentrant option
    // decides whether that report reaches this callback while it is still running.
    if (SceneObject *first = hostsim::current_scene().selection().first())
        ac_unselect_object(hostsim::handle_of(first->id));
    --unselecting_depth;
}

TEST_F(HostInterface, ReentrantDispatchCallsTheCallbacksAgainFromInside) {
    std::vector<ObjectId> ids;
    for (const char *name : {"a", "b", "c"})
        ids.push_back(add(name)->id);
    ac_add_selection_changed_callback(unselect_first, 0);
    std::string error;
    for (bool reentrant : {false, true}) {
        hostsim::HostOptions options;
        options.reentrant_callbacks = reentrant;
        hostsim::set_host_options(options);
        unselecting_depths.clear();
        // One report for the select, then one for each unselect of a, b and c: four calls, and the
        // fourth finds nothing left to unselect. Reentrant, each report is dispatched inside the
        // callback that caused it (depths 1 to 4); otherwise each waits for the running callback
        // to return (always depth 1).
        ASSERT_TRUE(hostsim::select_objects(ids, error));
        EXPECT_EQ(unselecting_depths,
                  reentrant ? (std::vector<int>{1, 2, 3, 4}) : (std::vector<int>{1, 1, 1, 1}));
        EXPECT_EQ(hostsim::current_scene().selection().size(), 0u);
    }
    ac_remove_selection_changed_callback(unselect_first);
}

TEST_F(HostInterface, AnyTypeComesBackAsSet) {
    // Small types are answered from the object's state, others from the object: both must agree
    // with what was set, at the edges of the small range too, and after a type changes range.
    hostsim::Scene &scene = hostsim::current_scene();
    SceneObject *object = scene.add_object(scene.world(), "typed", hostsim::kTypePoly);
    HostObject *handle = hostsim::handle_of(object->id);
    EXPECT_EQ(ac_object_get_type(handle), hostsim::kTypePoly);
    // The values cross the small range's edges, include negatives and the int limits, and
    // alternate between small and large, so the answer must follow each change of range.
    for (const int type : {0, 3, 14, 15, 16, 999, -1, 2, INT_MIN, INT_MAX, 7}) {
        object->set_type(type);
        EXPECT_EQ(ac_object_get_type(handle), type);
        EXPECT_EQ(object->type(), type);
    }
}

TEST_F(HostInterface, TclCommandWithoutAnInterpreterIsLoggedAndFails) {
    // The format and its argument are expanded before logging, so the log holds "set x 42". With
    // no interpreter the call returns nonzero.
    EXPECT_NE(tcl_command("set x %d", 42), 0);
    EXPECT_EQ(hostsim::session().records.tcl_log, std::vector<std::string>{"set x 42"});
}

}  // namespace
