// How the layer actions scale: each action over generated scenes of 1,000 to 1,000,000 objects,
// against the floor of a plain walk over the same scene.
//
// The scene is hostsim's, built like host::generate (breadth first, fanout 10); every object has
// a short data text and every fifth one, in walk order, a marker, the layers taken in turn. Only
// the action is timed (manual timing): building the scene, fresh tables, clearing the undo
// history and the selection between iterations happen off the clock. Each size's scene is built
// once and every benchmark leaves it as it found it, so the sizes run one after the other. A step
// the host performs as it is added (isolate, show all) is timed with that performing; the undo
// that follows it, and the move that an undo or redo of a move starts from, are off the clock.
//
// Every timed run starts with cold caches, as a refresh after a user's click does: a scene of
// 100,000 objects (some 25 MB of host objects) would otherwise sit in this machine's last-level
// cache and one of 1,000,000 would not, and the ratio between them would measure the cache, not
// the algorithm.
//
// hostsim runs strict, as in the tests (a stale handle would stop the program). With the
// environment variable LAYER_BENCH_NO_HANDLE_TABLE=1 (`make bench-no-table`) it runs as a host
// that keeps no table of its objects: object_exists searches the scene's tree from the world, so
// an action that asked it about every member would cost the members times the scene. None does:
// each learns which members are in the scene from a walk of it, and the sizes and repetitions are
// the same as with the table. LAYER_BENCH_REPETITIONS=N sets the repetitions (default 27), for a
// quick look.
//
// Last, BM_PublishStates: a selection change with the dialog open, against a root text of 1,000
// to 100,000 layer states (on the smallest scene); its times are per state line.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/session.h"
#include "layers/forest_walk.h"
#include "layers/layer_marker.h"
#include "layers/layer_table.h"
#include "layers/root_text_actions.h"
#include "plugin/lock_filter.h"
#include "plugin/refresh.h"
#include "plugin/selection_marks.h"

namespace {

using hostsim::ObjectId;
using hostsim::SceneObject;

constexpr int kFanout = 10;
constexpr std::size_t kMarkedEvery = 5;
// The layer shown, hidden and selected: it gets the marked objects whose turn it is and as many
// unmarked ones again as make it hold a tenth of the scene.
constexpr int kBusyLayer = 7;
constexpr int kMoveLayer = 3;

struct GeneratedScene {
    std::size_t size = 0;
    std::vector<HostObject *> world_children;
    std::vector<HostObject *> marked;      // in walk order; layer = position % LAYER_COUNT
    std::vector<HostObject *> busy_extra;  // unmarked objects that join kBusyLayer
    std::vector<HostObject *> all;         // every object, in walk order
};

GeneratedScene cached;

// The host's options for every scene (reset_session brings back the defaults).
hostsim::HostOptions host_options;

// The scene of n objects in a fresh host, built on the first call for that size.
const GeneratedScene &scene_of(std::size_t n) {
    if (cached.size == n)
        return cached;
    destroy_instance(get_instance());
    hostsim::reset_session();
    hostsim::set_host_options(host_options);
    hostsim::Scene &scene = hostsim::current_scene();
    scene.generate(n, kFanout);

    cached = GeneratedScene{};
    cached.size = n;
    std::size_t position = 0;
    scene.for_each_below(scene.world(), [&position, &scene](SceneObject *object) {
        HostObject *handle = hostsim::handle_of(object->id);
        std::string text = "part " + std::to_string(position);
        if (position % kMarkedEvery == 0) {
            const int layer = static_cast<int>(cached.marked.size() % LAYER_COUNT);
            text += "\n//dlayer";
            text += static_cast<char>('0' + layer);
            cached.marked.push_back(handle);
        } else if (position % 50 == 1 || position % 50 == 11 || position % 50 == 21 || position % 50 == 31) {
            cached.busy_extra.push_back(handle);
        }
        object->set_data(text);
        cached.all.push_back(handle);
        if (object->parent == scene.world())
            cached.world_children.push_back(handle);
        ++position;
    });
    return cached;
}

// A fresh, empty table (the previous one destroyed).
LayerTable &fresh_table() {
    destroy_instance(get_instance());
    return *get_instance();
}

// The table as a refresh leaves it: the marked objects in their layers.
LayerTable &table_from_markers() {
    LayerTable &table = fresh_table();
    table.rebuild_from_scene(ac_get_world());
    return table;
}

int total_members(const LayerTable &table) {
    int total = 0;
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        total += table.member_count(layer);
    return total;
}

// Bytes the heap hands out right now, mapped blocks included.
std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void forget_host_records() {
    hostsim::session().records.messages.clear();
    hostsim::session().records.tcl_log.clear();
}

void clear_selection() {
    std::string error;
    hostsim::select_objects({}, error);
}

void select_world_children(const GeneratedScene &scene) {
    std::vector<ObjectId> ids;
    for (HostObject *child : scene.world_children)
        ids.push_back(hostsim::id_of_handle(child));
    std::string error;
    hostsim::select_objects(ids, error);
}

// Reads a buffer larger than the last-level cache, pushing everything else out of it.
void evict_caches() {
    constexpr std::size_t kSweepBytes = std::size_t{1} << 30;
    constexpr std::size_t kLine = 64;
    static std::vector<unsigned char> sweep(kSweepBytes, 1);  // written once: real pages, not the zero page
    unsigned sum = 0;
    for (std::size_t at = 0; at < kSweepBytes; at += kLine)
        sum += sweep[at];
    benchmark::DoNotOptimize(sum);
}

// Times one call of action per iteration, from cold caches; prepare runs before each, off the clock.
void time_each(benchmark::State &state, const std::function<void()> &prepare,
               const std::function<void()> &action) {
    for (auto _ : state) {
        prepare();
        evict_caches();
        const auto start = std::chrono::steady_clock::now();
        action();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SceneWalk(benchmark::State &state) {
    scene_of(static_cast<std::size_t>(state.range(0)));
    long layer_sum = 0;
    time_each(
        state, [] {},
        [&layer_sum] {
            ForestWalk walk(ac_object_get_childrenlist(ac_get_world()));
            for (HostObject *object = walk.next(); object != nullptr; object = walk.next())
                layer_sum += parse_marker(ac_object_get_data(object));
            benchmark::DoNotOptimize(layer_sum);
        });
}

void BM_Rebuild(benchmark::State &state) {
    scene_of(static_cast<std::size_t>(state.range(0)));
    std::size_t heap_before = 0;
    LayerTable *table = nullptr;
    time_each(
        state,
        [&] {
            destroy_instance(get_instance());
            heap_before = heap_in_use();
            table = get_instance();
        },
        [&] {
            table->purge_dead();
            table->rebuild_from_scene(ac_get_world());
        });
    // The heap the table holds, as the allocator counts it: nodes, index, the table itself.
    const std::size_t held = heap_in_use() - heap_before;
    const int members = total_members(*table);
    state.counters["members"] = members;
    state.counters["bytes_per_member"] = members > 0 ? static_cast<double>(held) / members : 0.0;
    destroy_instance(table);
}

void BM_Refresh(benchmark::State &state) {
    scene_of(static_cast<std::size_t>(state.range(0)));
    table_from_markers();
    time_each(state, forget_host_records, [] { refresh_layers(); });
    forget_host_records();
    destroy_instance(get_instance());
}

void BM_MoveSelection(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    select_world_children(scene);
    time_each(
        state,
        [] {
            // The move's undo record goes with the history: the table it acted on goes too.
            hostsim::undo_history().clear();
            forget_host_records();
            fresh_table();
        },
        [] { get_instance()->move_selection_to_layer(kMoveLayer); });
    const int members = get_instance()->member_count(kMoveLayer);
    state.counters["members"] = members;
    // The heap the move's undo record holds, as the allocator counts it: what clearing the history
    // (which destroys the record, and nothing else of note) gives back. The move of the benchmark
    // changes no data text, so this is the record beside the texts.
    const std::size_t heap_with_record = heap_in_use();
    hostsim::undo_history().clear();
    const std::size_t record = heap_with_record - heap_in_use();
    state.counters["record_bytes_per_member"] = members > 0 ? static_cast<double>(record) / members : 0.0;
    forget_host_records();
    clear_selection();
    destroy_instance(get_instance());
}

// The host's undo and redo of a move of the world's children with everything below them, made
// off the clock as BM_MoveSelection makes it.
void move_world_children_off_the_clock(bool then_undo) {
    hostsim::undo_history().clear();
    forget_host_records();
    fresh_table().move_selection_to_layer(kMoveLayer);
    if (then_undo) {
        std::string error;
        hostsim::undo(error);
    }
}

void BM_UndoMove(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    select_world_children(scene);
    int members = 0;
    time_each(
        state,
        [&members] {
            move_world_children_off_the_clock(false);
            members = get_instance()->member_count(kMoveLayer);
        },
        [] {
            std::string error;
            hostsim::undo(error);
        });
    state.counters["members"] = members;
    hostsim::undo_history().clear();
    forget_host_records();
    clear_selection();
    destroy_instance(get_instance());
}

void BM_RedoMove(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    select_world_children(scene);
    time_each(
        state, [] { move_world_children_off_the_clock(true); },
        [] {
            std::string error;
            hostsim::redo(error);
        });
    state.counters["members"] = get_instance()->member_count(kMoveLayer);
    hostsim::undo_history().clear();
    forget_host_records();
    clear_selection();
    destroy_instance(get_instance());
}

// The table from the markers, with kBusyLayer holding a tenth of the scene.
LayerTable &table_with_busy_layer(const GeneratedScene &scene) {
    LayerTable &table = table_from_markers();
    for (HostObject *object : scene.busy_extra)
        table.assign(kBusyLayer, object);
    return table;
}

// A table holding nine tenths of the scene: every tenth object in walk order is in no layer, the
// others spread over the ten layers.
LayerTable &table_with_a_tenth_outside(const GeneratedScene &scene) {
    LayerTable &table = fresh_table();
    for (std::size_t at = 0; at < scene.all.size(); ++at) {
        if (at % 10 != 9)
            table.set_membership(static_cast<int>(at / 10 % LAYER_COUNT), scene.all[at]);
    }
    return table;
}

// Hides the busy layer of the table make builds, or (no_layer) the objects in no layer, and undoes
// the hide, timed together.
void time_hide(benchmark::State &state, LayerTable &(*make)(const GeneratedScene &), bool no_layer = false) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    LayerTable &table = make(scene);
    select_world_children(scene);
    time_each(
        state, [] { hostsim::undo_history().clear(); },
        [&table, no_layer] {
            if (no_layer)
                table.set_no_layer_visibility(false);
            else
                table.set_layer_visibility(kBusyLayer, false);
            std::string error;
            hostsim::undo(error);
        });
    state.counters["members"] = table.member_count(kBusyLayer);
    hostsim::undo_history().clear();
    clear_selection();
    destroy_instance(&table);
}

void BM_HideLayer(benchmark::State &state) {
    time_hide(state, table_with_busy_layer);
}

// The objects in no layer, a tenth of the scene, hidden (every object is met by the walk, which
// leaves out those with a layered object below them) and shown again by the undo.
void BM_HideNoLayer(benchmark::State &state) {
    time_hide(state, table_with_a_tenth_outside, true);
}

// Isolate and show all act on every layer: the busy one and the nine others holding the markers'
// members. The host performs the step as it is added, so that is timed too; its undo, off the
// clock, shows everything again, as it was.
void time_switches_step_on(benchmark::State &state, const GeneratedScene &scene,
                           const std::function<void(LayerTable &)> &step,
                           LayerTable &(*make)(const GeneratedScene &) = table_with_busy_layer) {
    LayerTable &table = make(scene);
    select_world_children(scene);
    hostsim::undo_history().clear();
    time_each(
        state,
        [] {
            std::string error;
            hostsim::undo(error);  // the previous iteration's step; nothing to undo the first time
            hostsim::undo_history().clear();
            forget_host_records();
        },
        [&table, &step] { step(table); });
    state.counters["members"] = total_members(table);
    std::string error;
    hostsim::undo(error);
    hostsim::undo_history().clear();
    forget_host_records();
    clear_selection();
    destroy_instance(&table);
}

void time_switches_step(benchmark::State &state, const std::function<void(LayerTable &)> &step) {
    time_switches_step_on(state, scene_of(static_cast<std::size_t>(state.range(0))), step);
}

void BM_IsolateLayer(benchmark::State &state) {
    time_switches_step(state, [](LayerTable &table) { table.isolate_layer(kBusyLayer); });
}

// Isolating a layer of a table that holds nine tenths of the scene: the other nine layers and the
// tenth in no layer hidden.
void BM_IsolateLayerNoLayer(benchmark::State &state) {
    time_switches_step_on(
        state, scene_of(static_cast<std::size_t>(state.range(0))),
        [](LayerTable &table) { table.isolate_layer(kBusyLayer); }, table_with_a_tenth_outside);
}

void BM_ShowAll(benchmark::State &state) {
    time_switches_step(state, [](LayerTable &table) { table.show_all_layers(); });
}

// Selects the busy layer of the table make builds.
void time_select(benchmark::State &state, LayerTable &(*make)(const GeneratedScene &)) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    LayerTable &table = make(scene);
    time_each(
        state,
        [] {
            hostsim::undo_history().clear();
            clear_selection();
        },
        [&table] { table.select_layer(kBusyLayer, true); });
    state.counters["members"] = table.member_count(kBusyLayer);
    hostsim::undo_history().clear();
    clear_selection();
    destroy_instance(&table);
}

void BM_SelectLayer(benchmark::State &state) {
    time_select(state, table_with_busy_layer);
}

// The selection marks with every object of the scene selected: the walk over the selection,
// asking the table for each object's layer, and the one command that sets the ten variables. The
// benchmark runs without an interpreter: hostsim's tcl_command then only logs the command (a
// string of some hundred bytes), so what is measured is the plug-in's walk and the host's list of
// the selection. The marks are published with force, so each iteration evaluates that command.
void BM_SelectionMarks(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    LayerTable &table = table_with_busy_layer(scene);
    std::vector<ObjectId> everything;
    hostsim::Scene &host_scene = hostsim::current_scene();
    host_scene.for_each_below(host_scene.world(),
                              [&everything](SceneObject *object) { everything.push_back(object->id); });
    std::string error;
    hostsim::select_objects(everything, error);
    std::size_t commands = 0;
    time_each(state, forget_host_records, [&commands] {
        publish_selection_marks(true);
        commands = hostsim::session().records.tcl_log.size();
    });
    if (commands != 1)
        state.SkipWithError("publishing the selection marks did not evaluate exactly one command");
    state.counters["members"] = total_members(table);
    state.counters["selected"] = static_cast<double>(everything.size());
    forget_host_records();
    clear_selection();
    destroy_instance(&table);
}

void BM_WriteAllMarkers(benchmark::State &state) {
    scene_of(static_cast<std::size_t>(state.range(0)));
    LayerTable &table = table_from_markers();
    time_each(
        state, [] {}, [&table] { table.write_all_markers(); });
    state.counters["members"] = total_members(table);
    destroy_instance(&table);
}

void BM_PurgeDead(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    // Half the members are deleted, spread evenly; only childless ones, so that a deletion does
    // not take other members with it.
    std::vector<ObjectId> doomed;
    for (std::size_t index = 0; index < scene.marked.size(); ++index) {
        if (doomed.size() * 2 <= index && ac_object_get_num_children(scene.marked[index]) == 0)
            doomed.push_back(hostsim::id_of_handle(scene.marked[index]));
    }
    std::string error;
    hostsim::delete_objects(doomed, error);
    time_each(
        state,
        [&scene] {
            LayerTable &table = fresh_table();
            for (std::size_t index = 0; index < scene.marked.size(); ++index)
                table.assign(static_cast<int>(index % LAYER_COUNT), scene.marked[index]);
        },
        [] { get_instance()->purge_dead(); });
    state.counters["members"] = static_cast<double>(scene.marked.size());
    state.counters["dead"] = static_cast<double>(doomed.size());
    // The deleted objects come back, for the benchmarks after this one.
    hostsim::undo(error);
    hostsim::undo_history().clear();
    destroy_instance(get_instance());
}

// The locked layers' filter with the whole scene selected and three layers locked (a line of the
// root's data text each): the walk over the selection, asking the table for each object's layer,
// and the unselecting of the locked layers' members. Selecting everything again is off the clock.
void BM_LockFilter(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    LayerTable &table = table_with_busy_layer(scene);
    hostsim::Scene &host_scene = hostsim::current_scene();
    host_scene.world()->set_data("//layerlock1\n//layerlock4\n//layerlock7");
    std::vector<ObjectId> everything;
    host_scene.for_each_below(host_scene.world(),
                              [&everything](SceneObject *object) { everything.push_back(object->id); });
    time_each(
        state,
        [&everything] {
            forget_host_records();
            std::string error;
            hostsim::select_objects(everything, error);
        },
        [] { filter_locked_members(); });
    state.counters["members"] = total_members(table);
    state.counters["left_selected"] = static_cast<double>(host_scene.selection().ids().size());
    host_scene.world()->remove_data();
    forget_host_records();
    clear_selection();
    destroy_instance(&table);
}

// Restoring a layer state that shows five layers and hides five, the host performing the step as
// it is added; its undo, off the clock, shows everything again.
void BM_RestoreState(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    hostsim::current_scene().world()->set_data("//layerstate SHSHSHSHSH ---------- Bench");
    time_switches_step_on(state, scene, [](LayerTable &table) { restore_layer_state(table, "Bench"); });
    hostsim::current_scene().world()->remove_data();
}

// Isolating the layers of the selection (the world's children, as for the other switch steps:
// members of three layers): the walk over the selection, one census, the layers' lists, the host
// performing the step.
void BM_IsolateSelection(benchmark::State &state) {
    time_switches_step(state, [](LayerTable &table) { table.isolate_selection(); });
}

// With the use-data switch on, the markers are the membership: every walk reads each member's
// data text once more, to see that it carries its layer's marker. The benchmarks below are the
// walks above with the switch on, to be set beside them. They come last for a size: the busy
// layer's extra members get their markers written into the scene here, which no benchmark before
// them may see (the next size builds its scene afresh).

// The table as a refresh with the switch on leaves it, kBusyLayer holding a tenth of the scene,
// every member carrying its marker.
LayerTable &marked_table_with_busy_layer(const GeneratedScene &scene) {
    LayerTable &table = fresh_table();
    table.set_use_data(1);
    table.rebuild_from_scene(ac_get_world());
    // Put in the layer, their markers written by the census-backed write-all below: assign's
    // own marker step asks the host whether each object exists, which a host without a handle
    // table answers by searching the whole scene.
    for (HostObject *object : scene.busy_extra)
        table.set_membership(kBusyLayer, object);
    table.write_all_markers();
    return table;
}

void BM_HideLayerMarked(benchmark::State &state) {
    time_hide(state, marked_table_with_busy_layer);
}

void BM_SelectLayerMarked(benchmark::State &state) {
    time_select(state, marked_table_with_busy_layer);
}

// Turning the switch on again: every member is checked, none needs writing.
void BM_WriteAllMarkersMarked(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    LayerTable &table = marked_table_with_busy_layer(scene);
    time_each(
        state, [] {}, [&table] { table.write_all_markers(); });
    state.counters["members"] = total_members(table);
    destroy_instance(&table);
}

// A refresh with the switch on makes the layers from the markers alone: emptied, then rebuilt.
void BM_RefreshMarked(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(static_cast<std::size_t>(state.range(0)));
    marked_table_with_busy_layer(scene);
    time_each(state, forget_host_records, [] { refresh_layers(); });
    state.counters["members"] = total_members(*get_instance());
    forget_host_records();
    destroy_instance(get_instance());
}

// The dialog's states published as a selection change publishes them while the dialog is open:
// the host reports the change to the selection marks' callback, which sends the dialog the
// switches, the marks and what the root text holds (names, locks and every state's name). The
// root text holds range(0) state lines; the scene is the smallest one, and the selection goes
// from a member to nothing and back, so each iteration is a real change. Timed is the host's
// select with the callback it runs; without an interpreter, hostsim only logs the commands.
void BM_PublishStates(benchmark::State &state) {
    const GeneratedScene &scene = scene_of(1000);
    LayerTable &table = table_from_markers();
    const long states = state.range(0);
    std::string root_text = "notes";
    for (long index = 0; index < states; ++index) {
        root_text += index % 2 == 0 ? "\n//layerstate SH-S-H---- ---L------ Review "
                                    : "\n//layerstate ---------- L--------- Layout ";
        root_text += std::to_string(index);
    }
    hostsim::current_scene().world()->set_data(root_text);
    set_selection_marks(true);
    // The first object in walk order carries a marker: selecting it and then nothing changes the
    // marks each time.
    const std::vector<ObjectId> choices[] = {{hostsim::id_of_handle(scene.marked[0])}, {}};
    std::size_t turn = 0;
    std::size_t published = 0;
    time_each(state, forget_host_records, [&] {
        std::string error;
        hostsim::select_objects(choices[turn++ % 2], error);
        published += hostsim::session().records.tcl_log.size();
    });
    // Every change publishes at least the marks that moved with the selection.
    if (published < static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a selection change did not reach the selection marks");
    state.counters["states"] = static_cast<double>(states);
    state.counters["members"] = total_members(table);
    // Cleared while the marks are still kept, so that the next repetition's first change is one.
    clear_selection();
    set_selection_marks(false);
    hostsim::current_scene().world()->remove_data();
    forget_host_records();
    destroy_instance(&table);
}

struct BenchmarkEntry {
    const char *name;
    void (*function)(benchmark::State &);
};

const BenchmarkEntry kBenchmarks[] = {
    {"BM_SceneWalk", BM_SceneWalk},
    {"BM_Rebuild", BM_Rebuild},
    {"BM_Refresh", BM_Refresh},
    {"BM_MoveSelection", BM_MoveSelection},
    {"BM_UndoMove", BM_UndoMove},
    {"BM_RedoMove", BM_RedoMove},
    {"BM_HideLayer", BM_HideLayer},
    {"BM_IsolateLayer", BM_IsolateLayer},
    {"BM_HideNoLayer", BM_HideNoLayer},
    {"BM_IsolateLayerNoLayer", BM_IsolateLayerNoLayer},
    {"BM_ShowAll", BM_ShowAll},
    {"BM_RestoreState", BM_RestoreState},
    {"BM_IsolateSelection", BM_IsolateSelection},
    {"BM_SelectLayer", BM_SelectLayer},
    {"BM_SelectionMarks", BM_SelectionMarks},
    {"BM_LockFilter", BM_LockFilter},
    {"BM_WriteAllMarkers", BM_WriteAllMarkers},
    {"BM_PurgeDead", BM_PurgeDead},
    {"BM_HideLayerMarked", BM_HideLayerMarked},
    {"BM_SelectLayerMarked", BM_SelectLayerMarked},
    {"BM_WriteAllMarkersMarked", BM_WriteAllMarkersMarked},
    {"BM_RefreshMarked", BM_RefreshMarked},
};

const long kSizes[] = {1000, 10000, 100000, 1000000};
// The root text's state lines for BM_PublishStates, which runs after every scene size.
const long kStateCounts[] = {1000, 10000, 100000};
constexpr int kRepetitions = 27;

// Writes to a file descriptor: the results' way out while stdout and stderr are silenced.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {}

protected:
    int_type overflow(int_type character) override {
        if (character == traits_type::eof())
            return traits_type::not_eof(character);
        const char byte = traits_type::to_char_type(character);
        return ::write(descriptor_, &byte, 1) == 1 ? character : traits_type::eof();
    }
    std::streamsize xsputn(const char *text, std::streamsize count) override {
        std::streamsize written = 0;
        while (written < count) {
            const ssize_t done =
                ::write(descriptor_, text + written, static_cast<std::size_t>(count - written));
            if (done <= 0)
                break;
            written += done;
        }
        return written;
    }

private:
    int descriptor_;
};

}  // namespace

// The fastest of the repetitions: on a shared machine noise only ever adds time.
double fastest(const std::vector<double> &times) {
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

// One run per repetition, each timed by the benchmark itself, the fastest reported.
void register_timed(const char *name, void (*function)(benchmark::State &), long argument, int repetitions) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(argument)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", fastest)
        ->ReportAggregatesOnly(true);
}

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // A modeller keeps its heap: memory freed by one action is there for the next. Left to its
    // defaults, malloc hands large freed areas back to the system and the next action faults them
    // in again, which costs the largest scenes most and would be measured as the plug-in's.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    const char *no_table = std::getenv("LAYER_BENCH_NO_HANDLE_TABLE");
    host_options.handle_table = !(no_table && std::strcmp(no_table, "1") == 0);
    const char *repetitions_text = std::getenv("LAYER_BENCH_REPETITIONS");
    const int repetitions = repetitions_text != nullptr && std::atoi(repetitions_text) > 0
                                ? std::atoi(repetitions_text)
                                : kRepetitions;

    // Sizes in the outer loop: each scene is built once and serves every benchmark.
    for (const long size : kSizes) {
        for (const BenchmarkEntry &entry : kBenchmarks)
            register_timed(entry.name, entry.function, size, repetitions);
    }
    for (const long states : kStateCounts)
        register_timed("BM_PublishStates", BM_PublishStates, states, repetitions);

    // The plug-in's trace lines and hostsim's message echo (one per table made, one per move)
    // would bury the results: both streams go to /dev/null while the results keep the terminal.
    std::fflush(stdout);
    std::fflush(stderr);
    const int results_descriptor = ::dup(STDOUT_FILENO);
    const int null_descriptor = ::open("/dev/null", O_WRONLY);
    if (results_descriptor < 0 || null_descriptor < 0) {
        std::fputs("layer_bench: cannot set up the output streams\n", stderr);
        return 1;
    }
    DescriptorBuffer results_buffer(results_descriptor);
    std::ostream results(&results_buffer);
    ::dup2(null_descriptor, STDOUT_FILENO);
    ::dup2(null_descriptor, STDERR_FILENO);

    benchmark::ConsoleReporter console(::isatty(results_descriptor)
                                           ? benchmark::ConsoleReporter::OO_ColorTabular
                                           : benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&results);
    console.SetErrorStream(&results);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();

    destroy_instance(get_instance());
    std::fflush(stdout);
    ::close(null_descriptor);
    return 0;
}
