// The reference model the random runs hold the plug-in and the host to: everything in plain
// containers. Its host half (reference_model_host.cpp) mirrors the host's rules (hostsim.md):
// objects, the selection and its reports, undo steps and their history. Its plug-in half
// (reference_model_plugin.cpp) mirrors the plug-in's behaviour as the end-to-end tests pin it
// down: the layers, the commands, the switches and the layers' names.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/scene.h"
#include "layers/layer_table.h"
#include "layers/root_lines.h"
#include "tests/support/root_text_helpers.h"

namespace model_test {

using hostsim::ObjectId;

constexpr int kExcluded = EXCLUDED_OBJECT_TYPE;

struct ModelObject {
    ObjectId parent = 0;
    std::vector<ObjectId> children;  // attached children, in order
    bool in_scene = true;
    bool freed = false;  // its delete step was destroyed: the host no longer holds it
    int type = hostsim::kTypePoly;
    bool visible = true;
    bool has_data = false;
    std::string data;
};

// One line of the root's data text as a step changes it: its key, the key's first line before and
// after (has_: there is one; none after: every line of the key removed), whether the root had a
// text, what a removal took out, and what the status line says when the line was edited since.
struct ModelRootLine {
    RootLine::Kind kind = RootLine::kName;
    int layer = 0;
    std::string state;
    bool had_root_text = false;
    bool has_old_line = false;
    std::string old_line;
    bool has_new_line = false;
    std::string new_line;
    std::shared_ptr<RemovedRootLines> removed_lines;
    std::string left_message;

    RootLineKey key() const {
        return RootLineKey{kind, layer, kind == RootLine::kState ? state.c_str() : nullptr};
    }
};

struct ModelStep {
    enum Kind { kDelete, kSelection, kVisibility, kMove, kSwitches, kRename, kLock, kStateRestore };
    struct Removal {
        ObjectId object;
        ObjectId parent;
        ObjectId previous;  // 0: it was the first child
    };

    Kind kind = kSelection;
    std::string name;
    // kDelete
    std::vector<ObjectId> roots;
    std::vector<Removal> removals;
    std::vector<ObjectId> were_selected;
    bool removed = false;
    // kSelection
    std::vector<ObjectId> before;
    std::vector<ObjectId> at_undo;
    // kVisibility: the record's own list (the layer's live members, last first, or the objects in
    // no layer), and its layer (kNoLayer for those)
    std::vector<ObjectId> objects;
    bool show = false;
    int layer = 0;
    std::vector<ObjectId> snapshot;  // a hide's (and kSwitches') selection when it was made
    bool performed = false;          // execute ran once: later ones are redos
    // kMove: each object moved, once, in the move's order, and what writing its marker did
    struct Assignment {
        ObjectId object;
        int before;
        int after;
        MarkerChange::Kind change;
        char previous;  // kDigit: the byte the digit replaced
    };
    std::vector<Assignment> assignments;
    // kMove: the layers locked when the move was made; its undo and redo move their members
    std::array<bool, LAYER_COUNT> locked_then{};
    // kSwitches: each layer's members and (at kNoLayer) the objects in no layer it may show or
    // hide, the switches and isolation before and after, and the switches whose objects it shows
    // or hides (touched)
    std::array<std::vector<ObjectId>, kSwitchCount> members;
    std::array<LayerSwitch, kSwitchCount> switches_before{};
    std::array<LayerSwitch, kSwitchCount> switches_after{};
    std::array<bool, kSwitchCount> touched{};
    Isolation isolation_before;
    Isolation isolation_after;
    // How many isolates made the isolation before and after (for the counts only)
    int chain_before = 0;
    int chain_after = 0;
    // kVisibility and kSwitches: the table they were made in, the only one they give switches to
    unsigned generation = 0;
    // kRename (a name, or a layer state saved or deleted) and kLock: the line it changes
    ModelRootLine line;
    // kLock (and layer): a lock, not an unlock; with the switches and isolation, snapshot and
    // generation. kStateRestore: members, switches, isolation, snapshot and generation, and:
    bool lock = false;
    std::array<signed char, LAYER_COUNT> visibility{};  // 1 shown, -1 hidden, 0 left alone
    std::array<bool, LAYER_COUNT> lock_changes{};
    std::array<ModelRootLine, LAYER_COUNT> lock_lines;
};

// How often a run met the lock rules of a move, so that a run that stops meeting them is noticed.
struct LockedMoveCounts {
    int moves = 0;  // moves done (a step made or not)
    // Moves that left a member of a locked layer below a selected object where it was.
    int locked_children_kept = 0;
    // Undos and redos of a move that left a member of a layer locked since where it was.
    int replays_keeping_locked = 0;
};

// How often a run met the objects in no layer, chained isolations and the strict arguments.
struct SwitchCounts {
    int no_layer_steps = 0;       // Show or Hide objects in no layer made a step
    int no_layer_selections = 0;  // voklayer_nolayer select or deselect met some
    int no_layer_refused = 0;     // voklayer_nolayer with no action of its own
    // walks for a hide (Isolate, Hide objects in no layer) that left out an object in no layer: one
    // above a layer's object, or (Isolate selected) at or below a selected one
    int kept_above_layers = 0;
    int chained_isolates = 0;    // isolates made while isolated
    int restores_of_chains = 0;  // restores of an isolation made of two isolates or more
    int bad_arguments = 0;       // a layer or an on/off refused
    int markers_followed = 0;    // refreshes that turned the use-data switch on
};

class ReferenceModel {
public:
    explicit ReferenceModel(ObjectId world);

    // --- Host operations (reference_model_host.cpp)

    void add(ObjectId id, ObjectId parent, int type);
    void set_data(ObjectId id, bool has_data, const std::string &text);
    void set_type(ObjectId id, int type) { objects_[id].type = type; }
    void set_visible(ObjectId id, bool visible) { objects_[id].visible = visible; }
    void set_select_mode(int mode) { select_mode_ = mode; }
    void set_sync(bool sync) { sync_ = sync; }
    void select(const std::vector<ObjectId> &ids);
    void delete_objects(const std::vector<ObjectId> &roots);
    // host::new: every object, step and record of the old scene goes; the new world may have the
    // old one's id. The layers keep what they hold: the plug-in is not told.
    void replace_scene(ObjectId world);
    bool undo();
    bool redo();

    // --- The plug-in's commands (reference_model_plugin.cpp)

    void show_or_hide(int layer, bool show);
    void move(int layer);
    // voklayer_usedata: the switch, and the user's choice that refreshes respect.
    void use_data(int flag);
    void refresh();
    void clear();
    void select_layer(int layer, bool select);
    // voklayer_isolate: the layer alone shown, or, isolated already, the view from before back. The
    // commands beyond the first ten take their arguments' texts and check them strictly.
    void isolate(const std::string &layer_text);
    void show_all();
    // voklayer_rename, with the plug-in's own text functions for the names (tested on their own).
    void rename(const std::string &layer_text, const std::string &typed);
    void lock(const std::string &layer_text, const std::string &on_text);
    // voklayer_selectionmarks, turned off or given no on or off: no more than its checks.
    void selection_marks_off(const std::string &on_text);
    // voklayer_nolayer: the objects in no layer shown, hidden, selected or deselected.
    void no_layer(const std::string &action);
    void save_state(const std::string &typed);
    void restore_state(const std::string &typed);
    void delete_state(const std::string &typed);
    void isolate_selection();
    void register_watcher() {
        if (!watcher_)
            filter_first_ = filter_;
        watcher_ = true;
    }
    void unregister_watcher() { watcher_ = false; }

    // After each operation: the selection changes it reported reach the watcher,
    // which refreshes when the world's child count is not the one it saw last.
    // Within one operation the count does not change between reports, so one look
    // stands for all of them.
    void settle();

    // --- What the comparison reads

    const std::map<ObjectId, ModelObject> &objects() const { return objects_; }
    const std::vector<ObjectId> &selection() const { return selection_; }
    const std::array<std::vector<ObjectId>, LAYER_COUNT> &layers() const { return layers_; }
    const std::array<LayerSwitch, kSwitchCount> &switches() const { return switches_; }
    const Isolation &isolation() const { return isolation_; }
    bool table_exists() const { return table_exists_; }
    bool watcher() const { return watcher_; }
    bool lock_filter() const { return filter_; }
    const std::array<std::string, LAYER_COUNT> &labels() const { return labels_; }
    const std::vector<std::string> &messages() const { return messages_; }
    const std::vector<std::string> &dialogs() const { return dialogs_; }
    int select_mode() const { return select_mode_; }
    bool use_data_switch() const { return use_data_; }
    bool sync() const { return sync_; }
    const LockedMoveCounts &locked_move_counts() const { return locked_move_counts_; }
    const SwitchCounts &switch_counts() const { return switch_counts_; }

    std::vector<std::string> undo_names() const;
    std::vector<std::string> redo_names() const;
    // Objects in the scene's tree, the world excluded, in no particular order.
    std::vector<ObjectId> objects_in_scene() const;
    // How many objects of the scene no layer holds, the excluded type left out.
    int objects_in_no_layer() const;

private:
    // --- The host's rules (reference_model_host.cpp)

    bool in_scene(ObjectId id) const;
    bool is_live(ObjectId id) const;
    // The object (when with_root) and everything below it, parents first,
    // children in order.
    std::vector<ObjectId> preorder(ObjectId root, bool with_root) const;
    // The selection changed: the callbacks look after the operation (settle), or at once when the
    // host reports synchronously from inside an undo or a redo.
    void report();
    bool add_to_selection(ObjectId id);
    void unselect(ObjectId id);
    // The selection becomes the listed objects in the scene, duplicates dropped;
    // true if changed.
    bool replace_selection(const std::vector<ObjectId> &ids);
    void set_in_scene(ObjectId root, bool in);
    void perform_delete(ModelStep &step);
    void undo_step(ModelStep &step);
    void redo_step(ModelStep &step);
    void destroy(const ModelStep &step);
    void push_step(ModelStep step);
    void trim();

    // --- The plug-in's layers (reference_model_plugin.cpp)

    static bool is_layer(int layer) { return layer >= 0 && layer < LAYER_COUNT; }
    // The strict conversions: false (and the user told) when the text is not one.
    bool layer_argument(const std::string &text, int *layer);
    bool on_off_argument(const std::string &text, bool *on);
    // The use-data switch set (on: every live member's marker written when it was off).
    void set_use_data(bool on);
    // The objects in no layer as a walk of the scene meets them (parents first), held: the objects
    // the layers' lists held when the walk began. hideable: only those without a descendant held
    // by a layer or below a kept object; kept objects and all below them are never taken.
    std::vector<ObjectId> no_layer_objects(bool hideable, const std::vector<ObjectId> &kept = {}) const;
    // One census of every layer, with the objects in no layer met on the way (see
    // no_layer_objects), into step.members.
    void collect_switch_members(ModelStep &step, bool hideable, const std::vector<ObjectId> &kept = {});
    // An isolation's step: what restores it, or what isolates (shown: the switches to show).
    void restore_isolation(ModelStep &step);
    void isolate_switches(ModelStep &step, int what, const std::array<bool, kSwitchCount> &shown);
    // A switches step performed: its touched switches' objects shown or hidden as after says; undone
    // (forward false): those whose switch it changed, as before says.
    void apply_switches(const ModelStep &step, bool forward);
    // A command fetches the table: made if there is none, and emptied when, with the switch
    // off, its members are all gone (the scene may have been replaced).
    void ensure_table();
    bool markers_prove_membership() const { return use_data_ && !marking_pending_; }
    void forget_replaced_scene();
    // The watcher's look at a selection change: the table forgets a replaced scene, and a world
    // whose child count changed since its last look is refreshed.
    void watcher_look();
    void update_labels();
    // Drops the layer's nodes that are not members (not live, or, while the
    // markers prove membership, without the layer's marker); returns the
    // members in order.
    std::vector<ObjectId> walk_members(int layer);
    // The layer whose list holds the object, or -1.
    int layer_holding(ObjectId object) const;
    // What an undo record does to a member: no marker written; -1 takes it out.
    void set_membership(int layer, ObjectId object);
    // A show, hide or switches step gives the table it was made in its switches and isolation from
    // before it, or (after) those it made.
    void restore_switch_state(const ModelStep &step, bool after);
    // A command or an undo record makes a table when there is none: a new generation.
    void make_table_if_none();
    // A line of the root's text done again (forward) or undone, on the text as it is: only its
    // own line; false (and nothing done) when that line is not what the other direction left.
    bool replay_root_line(ModelRootLine &line, bool forward);
    // A rename or a state's save or delete step: its line, or the status line when left alone.
    void replay_rename(ModelStep &step, bool forward);
    void replay_lock(ModelStep &step, bool forward);
    void replay_state_restore(ModelStep &step, bool forward);
    // The root's text as a C string, null when it has none.
    const char *root_text() const;
    bool layer_locked_now(int layer) const { return layer_locked(root_text(), layer); }
    std::array<bool, LAYER_COUNT> locked_layers_now() const;
    // What a lock means: every selected member of a layer locked now leaves the selection, in a
    // table that exists.
    void keep_locked_out_of_selection();
    // The layer a selected object is a member of, as the plug-in tells it, or -1.
    int membership_of_selected(ObjectId id) const;
    // Unselects the selected members of the marked layers; returns how many.
    int unselect_members(const std::array<bool, LAYER_COUNT> &layers);
    // The locked layers' filter: unselects their selected members, and says so.
    void filter_locked();
    // After whatever read the root's text again: the filter registered while a layer is locked,
    // and run.
    void root_text_read();
    // A step that changed the root's text, undone or done again: what the plug-in's listener does.
    void root_text_changed_by_step();
    // A show or hide record sets its layer's switch, in a table that exists, and ends an isolation.
    // A move record's undo (forward false) or redo: each object put back where the move found it
    // or left it, in the table of the moment (made if need be), and the bytes the move wrote into
    // its text taken out or put back, where the text still allows it. A member of a layer locked
    // since the move stays where it is, unless that layer is where the replay puts it.
    void replay_move(ModelStep &step, bool forward);
    // One object's text: false when it no longer holds what the other direction left. A redo
    // that adds the marker again notes what it did (a line added, or a text made), for the undo.
    bool replay_move_text(ObjectId id, ModelStep::Assignment &noted, bool forward);
    // What writing layer's marker into the object's text would do.
    ModelStep::Assignment classify_marker_write(ObjectId id, int layer) const;
    void assign(int layer, ObjectId object);
    void write_marker(ObjectId id, int layer);
    int read_marker(ObjectId id) const;
    void execute_visibility(const ModelStep &step);

    ObjectId world_;
    std::map<ObjectId, ModelObject> objects_;
    std::vector<ObjectId> selection_;
    int select_mode_ = 0;
    bool sync_ = false;
    std::deque<ModelStep> done_;    // back: the next undo
    std::deque<ModelStep> undone_;  // back: the next redo
    int reports_ = 0;
    bool host_operation_ = false;  // an undo or a redo is under way
    bool dispatching_ = false;     // the callbacks run from inside one

    bool table_exists_ = false;
    std::array<std::vector<ObjectId>, LAYER_COUNT> layers_;
    bool use_data_ = false;
    bool marking_pending_ = false;
    bool user_turned_off_ = false;  // voklayer_usedata 0: refreshes leave the switch off
    ObjectId table_world_ = 0;      // the world the table last saw; 0 for a new table
    std::array<LayerSwitch, kSwitchCount> switches_{};
    Isolation isolation_;
    int isolation_chain_ = 0;        // the isolates that made the isolation in force (for the counts)
    bool filter_ = false;            // the locked layers' filter is registered
    bool filter_first_ = false;      // registered before the watcher: the host calls it first
    unsigned table_generation_ = 0;  // the table's; a replaced scene gives it a new one too
    unsigned generations_ = 0;
    bool watcher_ = false;
    std::array<std::string, LAYER_COUNT> labels_;
    std::vector<std::string> messages_;
    std::vector<std::string> dialogs_;
    LockedMoveCounts locked_move_counts_;
    SwitchCounts switch_counts_;
};

}  // namespace model_test
