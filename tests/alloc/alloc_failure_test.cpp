// Running out of memory, the way SQLite tests it: for each operation of the
// plug-in, the 1st, then the 2nd, 3rd ... allocation its own code makes fails
// (allocations inside host functions never do), until the operation runs to its
// end without meeting the failure. After every run: nothing crashed, the layer
// table is consistent, every data text is either as it was or holds a whole
// marker, an operation left short of what it does when memory suffices told the
// user so (and an operation that changes no membership kept every member, also
// those a walk cut short did not reach), and once the plug-in and the host have
// let go of everything, no block the plug-in allocated is left (the sanitizer
// build's LeakSanitizer checks the same again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "host/plugin_entry.h"
#include "hostsim/call_counts.h"
#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/session.h"
#include "layers/layer_table.h"
#include "tests/alloc/failing_allocator.h"
#include "tests/layers/table_invariants.h"
#include "tests/support/marker_rules.h"
#include "tests/support/quiet_output.h"

namespace {

using hostsim::ObjectId;
using hostsim::SceneObject;

// Far more allocations than any one operation here makes: reaching it means the
// loop is stuck.
constexpr std::size_t kMostAllocations = 5000;

// Deeper than the walk's own stack holds before it must grow.
constexpr int kChainDepth = 80;

using Handlers = std::map<std::string, CommandHandler>;

Handlers &handlers() {
    static Handlers registered;
    return registered;
}

// The plug-in initialised as the host does at start (once per process), its
// handlers kept: the host's records, registrations included, are emptied
// between runs.
void initialise_plugin() {
    if (!handlers().empty())
        return;
    hostsim::reset_session();
    PluginInitRecord record{nullptr, "/nonexistent"};
    {
        hostsim::PluginCallScope plugin_code;
        ASSERT_EQ(AC3DPluginInit(&record), 0);
    }
    for (const hostsim::CommandRegistration &command : hostsim::session().records.commands)
        handlers()[command.name] = command.handler;
    ASSERT_EQ(handlers().size(), 20u);
}

// Calls a registered command as the host's Tcl command does.
void run(const std::string &name, const char *argument = nullptr, const char *second = nullptr) {
    std::string name_copy = name;
    std::string argument_copy = argument != nullptr ? argument : "";
    std::string second_copy = second != nullptr ? second : "";
    char *argv[] = {name_copy.data(), argument != nullptr ? argument_copy.data() : nullptr,
                    second != nullptr ? second_copy.data() : nullptr, nullptr};
    hostsim::Notifications::Batch batch(hostsim::notifications());
    hostsim::PluginCallScope plugin_code;
    handlers().at(name)(second != nullptr ? 3 : argument != nullptr ? 2 : 1, argv);
}

void undo() {
    std::string error;
    hostsim::undo(error);
}

void redo() {
    std::string error;
    hostsim::redo(error);
}

SceneObject *add(SceneObject *parent, const char *name, const char *data = nullptr) {
    SceneObject *object = hostsim::current_scene().add_object(parent, name, hostsim::kTypePoly);
    if (data != nullptr)
        object->set_data(data);
    return object;
}

void select(const std::vector<ObjectId> &ids) {
    std::string error;
    ASSERT_TRUE(hostsim::select_objects(ids, error)) << error;
}

// A scene that makes every allocating path of the plug-in run: objects with and
// without data texts (growing markers, bare markers, markers read back), and a
// chain deeper than the walk's stack below the first object. Returns the
// top-level objects.
std::vector<ObjectId> build_scene() {
    SceneObject *world = hostsim::current_scene().world();
    SceneObject *chain = add(world, "chain", "notes");
    std::vector<ObjectId> top{chain->id};
    SceneObject *link = chain;
    for (int depth = 0; depth < kChainDepth; ++depth)
        link = add(link, "link", depth % 3 == 0 ? "//dlayer4" : depth % 3 == 1 ? "x//dlayer" : nullptr);
    for (const char *data : {"plain", "//dlayer2", "a//dlayer7b", ""})
        top.push_back(add(world, "loose", data)->id);
    top.push_back(add(world, "bare")->id);
    return top;
}

// The world's children.
std::vector<ObjectId> top_level_objects() {
    hostsim::Scene &scene = hostsim::current_scene();
    std::vector<ObjectId> ids;
    scene.for_each_below(scene.world(), [&scene, &ids](SceneObject *object) {
        if (object->parent == scene.world())
            ids.push_back(object->id);
    });
    return ids;
}

// Everything selected and moved into layer 3, with the switch as given.
void layer_three(bool use_data) {
    const std::vector<ObjectId> top = build_scene();
    if (use_data)
        run("voklayer_usedata", "1");
    select(top);
    run("voklayer_move", "3");
}

// Layer three as above, with the switch off, and the last top-level object moved on into layer 5.
void two_layers() {
    const std::vector<ObjectId> top = build_scene();
    select(top);
    run("voklayer_move", "3");
    select({top.back()});
    run("voklayer_move", "5");
}

// What an operation must still have done when an allocation failed, beyond
// leaving nothing half done: the parts of it that need no memory are done in
// full.
enum PartialResult : unsigned {
    kNoPartialCheck = 0,
    // Its "moved N objects to layer L" message counts exactly the members layer
    // L has afterwards (it had none before): what could not be moved is not
    // counted.
    kMovedCountsOnlyWhatMoved = 1,
    // Every member's data text carries its layer's marker, but for the one
    // member whose new text could not be allocated: one failure does not stop
    // the marking of the others.
    kEveryOtherMemberMarked = 2,
    // It puts data texts back as a move's undo or redo does, rather than writing markers: the
    // texts are checked against the complete run's instead.
    kRestoresTexts = 4,
    // It changes no membership: every layer holds the same members after it, also when a walk of
    // the scene was cut short (the members it did not reach stay, unasked).
    kKeepsMembers = 8,
};

// One operation under test: how to set it up (nothing failing), what to run,
// the fewest allocations of the plug-in's own it must make (so that a case
// cannot pass by testing nothing), and what it must still do when one fails.
struct Operation {
    const char *label;
    void (*setup)();
    void (*act)();
    std::size_t fewest_allocations;
    unsigned partial = kNoPartialCheck;
};

const Operation kOperations[] = {
    {"move into a new table", [] { select(build_scene()); }, [] { run("voklayer_move", "3"); }, 4,
     kMovedCountsOnlyWhatMoved},
    {"move with markers",
     [] {
         const std::vector<ObjectId> top = build_scene();
         run("voklayer_usedata", "1");
         select(top);
     },
     [] { run("voklayer_move", "5"); }, 4, kMovedCountsOnlyWhatMoved | kEveryOtherMemberMarked},
    {"move between layers", [] { layer_three(true); }, [] { run("voklayer_move", "6"); }, 1,
     kMovedCountsOnlyWhatMoved | kEveryOtherMemberMarked},
    {"use-data switch on", [] { layer_three(false); }, [] { run("voklayer_usedata", "1"); }, 4,
     kEveryOtherMemberMarked | kKeepsMembers},
    {"use-data switch off", [] { layer_three(true); }, [] { run("voklayer_usedata", "0"); }, 0,
     kKeepsMembers},
    {"refresh into a new table", [] { build_scene(); }, [] { run("voklayer_refreshlayerlist"); }, 4},
    {"refresh with markers",
     [] {
         build_scene();
         run("voklayer_usedata", "1");
     },
     [] { run("voklayer_refreshlayerlist"); }, 4},
    {"refresh of layers the markers prove", [] { layer_three(true); },
     [] { run("voklayer_refreshlayerlist"); }, 1, kKeepsMembers},
    {"hide", [] { layer_three(false); }, [] { run("voklayer_hide", "3"); }, 1, kKeepsMembers},
    {"show", [] { layer_three(false); }, [] { run("voklayer_show", "3"); }, 1, kKeepsMembers},
    {"select", [] { layer_three(false); }, [] { run("voklayer_select", "3"); }, 0, kKeepsMembers},
    {"deselect", [] { layer_three(false); }, [] { run("voklayer_deselect", "3"); }, 0, kKeepsMembers},
    {"select with no table", [] { build_scene(); }, [] { run("voklayer_select", "3"); }, 1},
    {"clear", [] { layer_three(true); }, [] { run("voklayer_clear"); }, 0},
    {"register the watcher", [] { build_scene(); }, [] { run("voklayer_register_callback"); }, 0,
     kKeepsMembers},
    {"unregister the watcher",
     [] {
         build_scene();
         run("voklayer_register_callback");
     },
     [] { run("voklayer_unregister_callback"); }, 0, kKeepsMembers},
    {"refresh by the watcher",
     [] {
         build_scene();
         run("voklayer_usedata", "1");
         run("voklayer_register_callback");
         select({});  // the watcher takes its first look
         add(hostsim::current_scene().world(), "newcomer", "//dlayer8");
     },
     [] { select({}); }, 1},
    {"undo of a hide",
     [] {
         layer_three(false);
         run("voklayer_hide", "3");
     },
     [] {
         std::string error;
         hostsim::undo(error);
     },
     0, kKeepsMembers},
    {"redo of a hide",
     [] {
         layer_three(false);
         run("voklayer_hide", "3");
         std::string error;
         hostsim::undo(error);
     },
     [] {
         std::string error;
         hostsim::redo(error);
     },
     0, kKeepsMembers},
    {"destruction of a hide",
     [] {
         layer_three(false);
         run("voklayer_hide", "3");
     },
     [] { hostsim::undo_history().clear(); }, 0, kKeepsMembers},
    {"undo of a move with markers", [] { layer_three(true); }, undo, 0, kRestoresTexts},
    {"redo of a move with markers",
     [] {
         layer_three(true);
         undo();
     },
     redo, 0, kRestoresTexts},
    {"redo of a move into a table made after a clear",
     [] {
         layer_three(false);
         run("voklayer_clear");
         undo();
     },
     redo, 1},
    {"destruction of a move", [] { layer_three(true); }, [] { hostsim::undo_history().clear(); }, 0},
    {"isolate", two_layers, [] { run("voklayer_isolate", "3"); }, 1, kKeepsMembers},
    {"restore after an isolate",
     [] {
         two_layers();
         run("voklayer_isolate", "3");
     },
     [] { run("voklayer_isolate", "3"); }, 1, kKeepsMembers},
    {"undo of an isolate",
     [] {
         two_layers();
         run("voklayer_isolate", "3");
     },
     undo, 0, kKeepsMembers},
    {"redo of an isolate",
     [] {
         two_layers();
         run("voklayer_isolate", "3");
         undo();
     },
     redo, 0, kKeepsMembers},
    {"show all",
     [] {
         two_layers();
         run("voklayer_hide", "3");
     },
     [] { run("voklayer_showall"); }, 1, kKeepsMembers},
    {"rename", [] { build_scene(); }, [] { run("voklayer_rename", "3", "Wings and tail"); }, 3,
     kKeepsMembers},
    {"rename to nothing",
     [] {
         build_scene();
         run("voklayer_rename", "3", "Wings and tail");
     },
     [] { run("voklayer_rename", "3", ""); }, 3, kKeepsMembers},
    {"undo of a rename",
     [] {
         build_scene();
         run("voklayer_rename", "3", "Wings and tail");
     },
     undo, 1, kKeepsMembers},
    {"redo of a rename",
     [] {
         build_scene();
         run("voklayer_rename", "3", "Wings and tail");
         undo();
     },
     redo, 1, kKeepsMembers},
    {"selection marks on", two_layers, [] { run("voklayer_selectionmarks", "1"); }, 1, kKeepsMembers},
    {"lock", two_layers, [] { run("voklayer_lock", "3", "1"); }, 2, kKeepsMembers},
    {"unlock",
     [] {
         two_layers();
         run("voklayer_lock", "3", "1");
     },
     [] { run("voklayer_lock", "3", "0"); }, 1, kKeepsMembers},
    {"undo of a lock",
     [] {
         two_layers();
         run("voklayer_lock", "3", "1");
     },
     undo, 1, kKeepsMembers},
    {"redo of a lock",
     [] {
         two_layers();
         run("voklayer_lock", "3", "1");
         undo();
     },
     redo, 1, kKeepsMembers},
    {"destruction of a lock",
     [] {
         two_layers();
         run("voklayer_lock", "3", "1");
     },
     [] { hostsim::undo_history().clear(); }, 0, kKeepsMembers},
    {"a selection change with a layer locked",
     [] {
         two_layers();
         run("voklayer_lock", "5", "1");
     },
     [] { select(top_level_objects()); }, 0, kKeepsMembers},
    {"save a layer state",
     [] {
         two_layers();
         run("voklayer_hide", "3");
     },
     [] { run("voklayer_savestate", "Review"); }, 2, kKeepsMembers},
    {"restore a layer state",
     [] {
         two_layers();
         run("voklayer_hide", "3");
         run("voklayer_lock", "5", "1");
         run("voklayer_savestate", "Review");
         run("voklayer_show", "3");
         run("voklayer_lock", "5", "0");
     },
     [] { run("voklayer_restorestate", "Review"); }, 2, kKeepsMembers},
    {"undo of a restored layer state",
     [] {
         two_layers();
         run("voklayer_hide", "3");
         run("voklayer_lock", "5", "1");
         run("voklayer_savestate", "Review");
         run("voklayer_show", "3");
         run("voklayer_lock", "5", "0");
         run("voklayer_restorestate", "Review");
     },
     undo, 1, kKeepsMembers},
    {"redo of a restored layer state",
     [] {
         two_layers();
         run("voklayer_lock", "5", "1");
         run("voklayer_savestate", "Review");
         run("voklayer_lock", "5", "0");
         run("voklayer_restorestate", "Review");
         undo();
     },
     redo, 1, kKeepsMembers},
    {"destruction of a restored layer state",
     [] {
         two_layers();
         run("voklayer_lock", "5", "1");
         run("voklayer_savestate", "Review");
         run("voklayer_lock", "5", "0");
         run("voklayer_restorestate", "Review");
     },
     [] { hostsim::undo_history().clear(); }, 0, kKeepsMembers},
    {"delete a layer state",
     [] {
         two_layers();
         run("voklayer_savestate", "Review");
     },
     [] { run("voklayer_deletestate", "Review"); }, 2, kKeepsMembers},
    {"undo of a deleted layer state",
     [] {
         two_layers();
         run("voklayer_savestate", "Review");
         run("voklayer_deletestate", "Review");
     },
     undo, 1, kKeepsMembers},
    {"isolate the selection's layers",
     [] {
         two_layers();
         select(top_level_objects());
     },
     [] { run("voklayer_isolateselection"); }, 1, kKeepsMembers},
    {"selection change with the marks on",
     [] {
         two_layers();
         run("voklayer_selectionmarks", "1");
     },
     [] { select({}); }, 1, kKeepsMembers},
};

struct DataText {
    bool has_data;
    std::string text;
};

std::map<ObjectId, DataText> data_texts() {
    std::map<ObjectId, DataText> texts;
    hostsim::Scene &scene = hostsim::current_scene();
    scene.for_each_below(scene.world(), [&texts](SceneObject *object) {
        texts[object->id] = {object->has_data(), object->data_text()};
    });
    return texts;
}

// Empty when every data text is as it was or holds a whole marker written over
// what it was.
std::string check_data_texts(const std::map<ObjectId, DataText> &before) {
    for (const auto &[id, after] : data_texts()) {
        auto was = before.find(id);
        if (was == before.end())
            continue;
        if (after.has_data == was->second.has_data && after.text == was->second.text)
            continue;
        const int layer = marker_rules::read(after.has_data, after.text);
        if (layer < 0 || layer >= LAYER_COUNT ||
            after.text != marker_rules::written(was->second.has_data, was->second.text, layer))
            return "object " + std::to_string(id) + ": data text \"" + was->second.text + "\" became \"" +
                   after.text + "\"";
    }
    return {};
}

// What an operation leaves behind that a user sees: the layers, the data texts,
// visibility, the selection and the undo history.
struct Outcome {
    std::vector<std::vector<ObjectId>> layers;
    std::map<ObjectId, DataText> texts;
    std::vector<ObjectId> hidden;
    std::vector<ObjectId> selection;
    std::vector<std::string> undo_names;

    bool operator==(const Outcome &other) const {
        return layers == other.layers && texts.size() == other.texts.size() &&
               std::equal(texts.begin(), texts.end(), other.texts.begin(),
                          [](const auto &a, const auto &b) {
                              return a.first == b.first && a.second.has_data == b.second.has_data &&
                                     a.second.text == b.second.text;
                          }) &&
               hidden == other.hidden && selection == other.selection && undo_names == other.undo_names;
    }
};

Outcome outcome() {
    Outcome result;
    if (const LayerTable *table = get_instance()) {
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            result.layers.emplace_back();
            for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next)
                result.layers.back().push_back(hostsim::id_of_handle(node->object));
        }
    }
    result.texts = data_texts();
    hostsim::Scene &scene = hostsim::current_scene();
    // The root's data text holds the names.
    result.texts[scene.world()->id] = {scene.world()->has_data(), scene.world()->data_text()};
    scene.for_each_below(scene.world(), [&result](SceneObject *object) {
        if (!object->state->visible)
            result.hidden.push_back(object->id);
    });
    result.selection = scene.selection().ids();
    result.undo_names = hostsim::undo_history().undo_names();
    return result;
}

// The outcomes of failed runs that told the user nothing, with where they came
// from: each must turn out to be the complete outcome.
std::vector<std::pair<std::string, Outcome>> failed_outcomes;

bool told_out_of_memory() {
    for (const std::string &dialog : hostsim::session().records.dialogs) {
        if (dialog.rfind("layer : out of memory", 0) == 0)
            return true;
    }
    return false;
}

// The count and the layer of a "layer : moved N objects to layer L" message,
// into moved and layer; any other message leaves them as they are.
void read_moved_message(const std::string &message, int &moved, int &layer) {
    const std::string start = "layer : moved ";
    const std::string middle = " objects to layer ";
    const std::size_t at = message.find(middle);
    if (message.rfind(start, 0) != 0 || at == std::string::npos)
        return;
    moved = std::stoi(message.substr(start.size(), at - start.size()));
    layer = std::stoi(message.substr(at + middle.size()));
}

using Members = std::vector<std::vector<ObjectId>>;

// The members of every layer, each layer's sorted; none when there is no table (none is made).
Members members() {
    Members layers;
    if (const LayerTable *table = existing_instance()) {
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            layers.emplace_back();
            for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next)
                layers.back().push_back(hostsim::id_of_handle(node->object));
            std::sort(layers.back().begin(), layers.back().end());
        }
    }
    return layers;
}

// Empty when the run did what operation.partial asks of it; failed says whether
// the armed allocation failed; before holds the members from before the operation.
std::string check_partial_result(const Operation &operation, bool failed, const Members &before) {
    const LayerTable *table = get_instance();
    if (table == nullptr)
        return {};
    std::string problems;
    if ((operation.partial & kKeepsMembers) != 0) {
        const Members after = members();
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            const std::size_t had = layer < static_cast<int>(before.size()) ? before[layer].size() : 0;
            const std::size_t has = layer < static_cast<int>(after.size()) ? after[layer].size() : 0;
            if (had != has || (had > 0 && before[layer] != after[layer]))
                problems += "layer " + std::to_string(layer) + " held " + std::to_string(had) +
                            " members, now " + std::to_string(has) + "; ";
        }
    }
    if ((operation.partial & kMovedCountsOnlyWhatMoved) != 0) {
        int moved = -1;
        int layer = -1;
        for (const std::string &message : hostsim::session().records.messages)
            read_moved_message(message, moved, layer);
        // Only a command that could not even set up the table says nothing.
        if (layer < 0 || layer >= LAYER_COUNT) {
            if (!failed || !told_out_of_memory())
                problems += "no \"moved\" message; ";
        } else if (moved != table->member_count(layer))
            problems += "the message says " + std::to_string(moved) + " objects moved, layer " +
                        std::to_string(layer) + " holds " + std::to_string(table->member_count(layer)) + "; ";
    }
    if ((operation.partial & kEveryOtherMemberMarked) != 0) {
        int unmarked = 0;
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next) {
                const SceneObject *object = hostsim::current_scene().find_in_scene(node->object);
                if (object != nullptr && marker_rules::read(object->has_data(), object->data_text()) != layer)
                    ++unmarked;
            }
        }
        // A walk of the scene cut short leaves the members it did not reach as they are, said so,
        // and the handles, not the markers, stay the membership until every marker is written.
        bool walk_cut_short = false;
        for (const std::string &dialog : hostsim::session().records.dialogs)
            walk_cut_short = walk_cut_short || dialog.find("could not be walked") != std::string::npos;
        if (walk_cut_short && table->markers_prove_membership())
            problems += "a walk cut short left the markers proving membership; ";
        else if (!walk_cut_short && unmarked > (failed ? 1 : 0))
            problems += std::to_string(unmarked) + " members without their layer's marker; ";
    }
    return problems;
}

// Lets go of everything: the plug-in's table and watcher, then the host's
// history and scene.
void release_everything() {
    {
        hostsim::PluginCallScope plugin_code;
        AC3DPluginExit();
    }
    hostsim::reset_session();
}

// Runs the operation with the nth allocation failing; returns whether that
// failure happened, and adds to problems what went wrong. `complete` is what
// the operation leaves when no allocation fails (filled by the run that does not
// fail, which comes last); a failed run that left less must have told the user.
bool run_failing(const Operation &operation, std::size_t nth, std::size_t &allocations, std::string &problems,
                 Outcome &complete) {
    hostsim::reset_session();
    run("voklayer_clear");
    const std::size_t live_before = failing_allocator::live_plugin_blocks();
    operation.setup();
    const std::map<ObjectId, DataText> before = data_texts();
    const Members members_before = members();

    hostsim::clear_call_counts();
    failing_allocator::arm(nth);
    operation.act();
    const bool failed = failing_allocator::disarm();
    allocations = failing_allocator::counted();

    const std::string where =
        std::string(operation.label) + ", allocation " + std::to_string(nth) + " failing: ";
    // Short of memory too, nothing is asked about one object after another: a host may search
    // its whole scene for each answer.
    std::size_t exists_asked = 0;
    if (hostsim::call_count("object_exists", exists_asked) && exists_asked > 0)
        problems += where + "object_exists asked " + std::to_string(exists_asked) + " times\n";
    if (const LayerTable *table = get_instance()) {
        const std::string broken = check_table_invariants(*table);
        if (!broken.empty())
            problems += where + "table: " + broken + "\n";
    }
    const std::string data =
        (operation.partial & kRestoresTexts) != 0 ? std::string() : check_data_texts(before);
    if (!data.empty())
        problems += where + data + "\n";
    const std::string partial = check_partial_result(operation, failed, members_before);
    if (!partial.empty())
        problems += where + partial + "\n";
    if (!failed)
        complete = outcome();
    else if (get_instance() != nullptr && !told_out_of_memory())
        failed_outcomes.emplace_back(where, outcome());
    release_everything();
    const std::size_t live_after = failing_allocator::live_plugin_blocks();
    if (live_after != live_before)
        problems += where + std::to_string(live_after - live_before) + " blocks leaked\n";
    return failed;
}

class AllocationFailure : public ::testing::TestWithParam<Operation> {};

TEST_P(AllocationFailure, LeavesNothingHalfDoneAndNothingLeaked) {
    initialise_plugin();
    const Operation &operation = GetParam();
    std::string problems;
    std::size_t unfailed_allocations = 0;
    std::size_t nth = 1;
    Outcome complete;
    failed_outcomes.clear();
    {
        QuietOutput quiet;
        for (; nth <= kMostAllocations; ++nth) {
            std::size_t allocations = 0;
            if (!run_failing(operation, nth, allocations, problems, complete)) {
                unfailed_allocations = allocations;
                break;
            }
        }
    }
    // A failure that left the work short, with the table still there, must have
    // been told: a half-done action is never to pass for a done one.
    for (const auto &[where, left] : failed_outcomes) {
        if (!(left == complete))
            problems += where + "the operation was left short and the user was not told\n";
    }
    std::printf("%s: %zu allocations of its own, each failed in turn\n", operation.label,
                unfailed_allocations);
    EXPECT_LE(nth, kMostAllocations) << "the operation never ran to its end";
    EXPECT_GE(unfailed_allocations, operation.fewest_allocations) << "too few allocations to test";
    EXPECT_EQ(problems, "");
}

INSTANTIATE_TEST_SUITE_P(Operations, AllocationFailure, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation> &parameter) {
                             std::string name;
                             for (const char *c = parameter.param.label; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Initialisation runs once per process, so each failing allocation gets a
// process of its own. The child reports through its exit status: 0 the failure
// happened and all was well, 1 the initialisation ran to its end, 2 something
// was wrong (described on standard error).
int initialise_in_child(std::size_t nth) {
    hostsim::reset_session();
    // A folder with characters that must be quoted for Tcl, so that every step of
    // the path runs.
    PluginInitRecord record{nullptr, "C:\\plug ins\\[layer]$x"};
    failing_allocator::arm(nth);
    int result = 0;
    {
        hostsim::PluginCallScope plugin_code;
        result = AC3DPluginInit(&record);
    }
    const bool failed = failing_allocator::disarm();
    int status = failed ? 0 : 1;
    if (result != 0) {
        std::fprintf(stderr, "allocation %zu failing: initialisation refused\n", nth);
        status = 2;
    }
    const hostsim::HostRecords &records = hostsim::session().records;
    if (records.commands.size() != 20 || records.menu.size() != 1) {
        std::fprintf(stderr, "allocation %zu failing: %zu commands and %zu menu entries\n", nth,
                     records.commands.size(), records.menu.size());
        status = 2;
    }
    release_everything();
    if (failing_allocator::live_plugin_blocks() != 0) {
        std::fprintf(stderr, "allocation %zu failing: %zu blocks leaked\n", nth,
                     failing_allocator::live_plugin_blocks());
        status = 2;
    }
    return status;
}

TEST(AllocationFailureAtInit, LeavesNothingHalfDoneAndNothingLeaked) {
    if (!handlers().empty())
        GTEST_SKIP() << "the plug-in was initialised in this process already; run "
                        "this test alone";
    std::size_t nth = 1;
    for (; nth <= kMostAllocations; ++nth) {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(initialise_in_child(nth));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "allocation " << nth << " failing: the initialisation crashed";
        ASSERT_NE(WEXITSTATUS(status), 2) << "allocation " << nth << " failing: see the messages above";
        if (WEXITSTATUS(status) == 1)
            break;
    }
    std::printf("initialisation: %zu allocations of its own, each failed in turn\n", nth - 1);
    EXPECT_GT(nth, 1u) << "the initialisation allocated nothing of its own";
}

}  // namespace
