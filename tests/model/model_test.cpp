// The plug-in against a plain reference model, over long runs of random
// operations.
//
// Each seed drives 2,000 operations, as a user and the host would make them:
// objects added, deleted, re-typed and given data texts; undo and redo;
// selections and select modes; every script command of the plug-in with layers
// in and out of range; the use-data switch and the watcher on and off; both
// ways the host reports selection changes. The plug-in is initialised and its
// commands are called exactly as the host calls them (its registered handlers,
// inside a notification batch). After every step the scene, the selection, the
// undo history, the labels the plug-in wrote and the layer table are compared
// with the model, and the table's own invariants are checked. A failure names
// the seed, the step and the last operations.
//
// The model keeps everything in plain containers and mirrors the host's rules
// (hostsim.md) and the plug-in's behaviour as the end-to-end tests pin it down.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/plugin_entry.h"
#include "hostsim/call_counts.h"
#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/session.h"
#include "layers/layer_names.h"
#include "layers/layer_table.h"
#include "tests/layers/table_invariants.h"
#include "tests/support/marker_rules.h"
#include "tests/support/quiet_output.h"

namespace {

using hostsim::ObjectId;

constexpr int kSteps = 2000;
constexpr int kExcluded = EXCLUDED_OBJECT_TYPE;

// ------------------------------------------------------------------------------------------------
// The reference model.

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

struct ModelStep {
    enum Kind { kDelete, kSelection, kVisibility, kMove, kSwitches, kRename };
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
    // kVisibility: the record's own list (the layer's live members, last first)
    std::vector<ObjectId> objects;
    bool show = false;
    int layer = 0;
    std::vector<ObjectId> snapshot;  // a hide's (and kSwitches') selection when it was made
    bool performed = false;          // execute ran once: later ones are redos
    // kMove: each assignment, in the move's order
    struct Assignment {
        ObjectId object;
        int before;
        int after;
        bool text_changed;
        bool had_text;
        std::string text_before;
        bool has_text_after;
        std::string text_after;
    };
    std::vector<Assignment> assignments;
    // kSwitches: each layer's members, and the switches and isolation before and after
    std::array<std::vector<ObjectId>, LAYER_COUNT> members;
    std::array<LayerSwitch, LAYER_COUNT> switches_before{};
    std::array<LayerSwitch, LAYER_COUNT> switches_after{};
    Isolation isolation_before;
    Isolation isolation_after;
    // kRename: the root's data text before (had_root_text) and after
    bool had_root_text = false;
    std::string root_before;
    std::string root_after;
};

// The world's child count the watcher saw last. The plug-in keeps it for the
// life of the process, across tables and registrations, and so does the model.
int model_last_child_count = 0;

class ReferenceModel {
public:
    explicit ReferenceModel(ObjectId world) : world_(world) {
        ModelObject &root = objects_[world];
        root.type = hostsim::kTypeWorld;
    }

    // --- Host operations
    // -------------------------------------------------------------------

    void add(ObjectId id, ObjectId parent, int type) {
        // The host may hand out the id of an object it freed: a new object all the same.
        ModelObject &object = objects_[id] = ModelObject{};
        object.parent = parent;
        object.type = type;
        objects_[parent].children.push_back(id);
    }

    void set_data(ObjectId id, bool has_data, const std::string &text) {
        objects_[id].has_data = has_data;
        objects_[id].data = has_data ? text : std::string();
    }
    void set_type(ObjectId id, int type) { objects_[id].type = type; }
    void set_visible(ObjectId id, bool visible) { objects_[id].visible = visible; }
    void set_select_mode(int mode) { select_mode_ = mode; }
    void set_sync(bool sync) { sync_ = sync; }

    void select(const std::vector<ObjectId> &ids) {
        replace_selection(ids);
        ++reports_;  // always reported
    }

    void delete_objects(const std::vector<ObjectId> &roots) {
        ModelStep step;
        step.kind = ModelStep::kDelete;
        step.name = "Delete";
        step.roots = roots;
        perform_delete(step);
        push_step(std::move(step));
    }

    // host::new: every object, step and record of the old scene goes; the new world may have the
    // old one's id. The layers keep what they hold: the plug-in is not told.
    void replace_scene(ObjectId world) {
        done_.clear();
        undone_.clear();
        objects_.clear();
        world_ = world;
        objects_[world].type = hostsim::kTypeWorld;
        selection_.clear();
        select_mode_ = 0;
        ++reports_;  // always reported
    }

    bool undo() {
        if (done_.empty())
            return false;
        ModelStep step = std::move(done_.back());
        done_.pop_back();
        undo_step(step);
        undone_.push_back(std::move(step));
        return true;
    }

    bool redo() {
        if (undone_.empty())
            return false;
        ModelStep step = std::move(undone_.back());
        undone_.pop_back();
        redo_step(step);
        done_.push_back(std::move(step));
        trim();
        return true;
    }

    // --- The plug-in's commands
    // ------------------------------------------------------------

    void show_or_hide(int layer, bool show) {
        ensure_table();
        if (!is_layer(layer))
            return;
        std::vector<ObjectId> members = walk_members(layer);
        if (members.empty())
            return;
        ModelStep step;
        step.kind = ModelStep::kVisibility;
        step.name = show ? "Show layer" : "Hide layer";
        step.objects.assign(members.rbegin(), members.rend());
        step.show = show;
        step.layer = layer;
        if (!show)
            step.snapshot = selection_;
        execute_visibility(step);
        push_step(std::move(step));
    }

    void move(int layer) {
        ensure_table();
        if (select_mode_ != 0 && select_mode_ != 1) {
            dialogs_.push_back("layer : cannot add objects to layer while not in object/group mode");
            update_labels();
            return;
        }
        if (!is_layer(layer))
            layer = 0;
        int moved = 0;
        ModelStep step;
        step.kind = ModelStep::kMove;
        step.name = "Move to layer";
        for (ObjectId selected : selection_) {
            for (ObjectId object : preorder(selected, true)) {
                ModelStep::Assignment noted{object, layer_holding(object), layer, false, false, {}, false,
                                            {}};
                const bool may_change = use_data_ && is_live(object) && read_marker(object) != layer;
                noted.had_text = objects_[object].has_data;
                noted.text_before = objects_[object].data;
                assign(layer, object);
                ++moved;
                noted.has_text_after = objects_[object].has_data;
                noted.text_after = objects_[object].data;
                noted.text_changed = may_change && (noted.had_text != noted.has_text_after ||
                                                    noted.text_before != noted.text_after);
                step.assignments.push_back(noted);
            }
        }
        messages_.push_back("layer : moved " + std::to_string(moved) + " objects to layer " +
                            std::to_string(layer));
        if (!step.assignments.empty())
            push_step(std::move(step));
        update_labels();
    }

    void use_data(int flag) {
        ensure_table();
        const bool on = flag != 0;
        if (!on && markers_prove_membership()) {
            // Turned off, a live node without its marker was never a member.
            for (auto &members : layers_) {
                const int layer = static_cast<int>(&members - layers_.data());
                std::vector<ObjectId> kept;
                for (ObjectId object : members) {
                    if (!is_live(object) || read_marker(object) == layer)
                        kept.push_back(object);
                }
                members = kept;
            }
        }
        if (on != use_data_) {
            use_data_ = on;
            marking_pending_ = on;
        }
        if (use_data_) {
            // Just turned on, every live member is marked; on already, the markers are the
            // membership and only those without theirs go.
            const bool mark = marking_pending_;
            for (int layer = 0; layer < LAYER_COUNT; ++layer) {
                for (ObjectId object : walk_members(layer)) {
                    if (mark)
                        write_marker(object, layer);
                }
            }
            marking_pending_ = false;
        }
        update_labels();
    }

    void refresh() {
        ensure_table();
        if (markers_prove_membership()) {
            for (auto &members : layers_)
                members.clear();
        } else {
            for (int layer = 0; layer < LAYER_COUNT; ++layer)
                walk_members(layer);
        }
        for (ObjectId object : preorder(world_, false)) {
            const int layer = read_marker(object);
            if (is_layer(layer))
                assign(layer, object);
        }
        update_labels();
    }

    void clear() {
        table_exists_ = false;
        for (auto &members : layers_)
            members.clear();
        use_data_ = false;
        marking_pending_ = false;
        table_world_ = 0;
        switches_.fill(LayerSwitch::kUnset);
        isolation_ = Isolation();
        watcher_ = false;
    }

    void select_layer(int layer, bool select) {
        ensure_table();
        if (!is_layer(layer))
            return;
        ModelStep step;
        step.kind = ModelStep::kSelection;
        step.name = "change selection";
        step.before = selection_;
        push_step(std::move(step));
        std::vector<ObjectId> members = walk_members(layer);
        if (!select) {
            for (ObjectId object : members)
                unselect(object);
            return;
        }
        for (ObjectId object : members)
            objects_[object].visible = true;
        // The host list is built head first: the last member comes first.
        bool changed = false;
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            changed = add_to_selection(*it) || changed;
        if (changed)
            ++reports_;
    }

    // voklayer_isolate: the layer alone shown, or, isolated already, the others' switches back.
    void isolate(int layer) {
        ensure_table();
        if (!is_layer(layer))
            return;
        ModelStep step;
        step.kind = ModelStep::kSwitches;
        for (int each = 0; each < LAYER_COUNT; ++each)
            step.members[each] = walk_members(each);
        if (step.members[layer].empty())
            return;
        step.switches_before = switches_;
        step.switches_after = switches_;
        step.switches_after[layer] = LayerSwitch::kShown;
        step.isolation_before = isolation_;
        if (isolation_.layer == layer) {
            step.name = "Restore layers";
            for (int each = 0; each < LAYER_COUNT; ++each) {
                if (each == layer)
                    continue;
                if (isolation_.switches_before[each] == LayerSwitch::kHidden)
                    step.switches_after[each] = LayerSwitch::kHidden;
                else if (switches_[each] == LayerSwitch::kHidden)
                    step.switches_after[each] = LayerSwitch::kShown;
            }
        } else {
            step.name = "Isolate layer";
            step.isolation_after.layer = layer;
            for (int each = 0; each < LAYER_COUNT; ++each) {
                step.isolation_after.switches_before[each] = switches_[each];
                if (each != layer && !step.members[each].empty())
                    step.switches_after[each] = LayerSwitch::kHidden;
            }
        }
        step.snapshot = selection_;
        apply_switches(step, step.switches_after, step.isolation_after);
        push_step(std::move(step));
    }

    void show_all() {
        ensure_table();
        ModelStep step;
        step.kind = ModelStep::kSwitches;
        step.name = "Show all layers";
        bool any = false;
        for (int each = 0; each < LAYER_COUNT; ++each) {
            step.members[each] = walk_members(each);
            any = any || !step.members[each].empty();
        }
        if (!any)
            return;
        step.switches_before = switches_;
        step.switches_after.fill(LayerSwitch::kShown);
        step.isolation_before = isolation_;
        step.snapshot = selection_;
        apply_switches(step, step.switches_after, step.isolation_after);
        push_step(std::move(step));
    }

    // voklayer_rename, with the plug-in's own text functions for the names (tested on their own).
    void rename(int layer, const std::string &typed) {
        ensure_table();
        if (!is_layer(layer))
            return;
        ModelObject &root = objects_[world_];
        char *name = clean_layer_name(typed.c_str());
        bool changed = false;
        char *renamed = with_layer_name(root.has_data ? root.data.c_str() : nullptr, layer, name, &changed);
        std::free(name);
        ModelStep step;
        step.kind = ModelStep::kRename;
        step.name = "Rename layer";
        step.had_root_text = root.has_data;
        step.root_before = root.data;
        step.root_after = renamed != nullptr ? renamed : "";
        std::free(renamed);
        if (!changed)
            return;
        root.has_data = true;
        root.data = step.root_after;
        push_step(std::move(step));
    }

    void register_watcher() { watcher_ = true; }
    void unregister_watcher() { watcher_ = false; }

    // After each operation: the selection changes it reported reach the watcher,
    // which refreshes when the world's child count is not the one it saw last.
    // Within one operation the count does not change between reports, so one look
    // stands for all of them.
    void settle() {
        const int reports = reports_;
        reports_ = 0;
        if (reports == 0 || !watcher_)
            return;
        if (table_exists_)
            forget_replaced_scene();
        const int count = static_cast<int>(objects_[world_].children.size());
        const bool changed = count != model_last_child_count;
        model_last_child_count = count;
        if (changed)
            refresh();
    }

    // --- What the comparison reads
    // -----------------------------------------------------------

    const std::map<ObjectId, ModelObject> &objects() const { return objects_; }
    const std::vector<ObjectId> &selection() const { return selection_; }
    const std::array<std::vector<ObjectId>, LAYER_COUNT> &layers() const { return layers_; }
    const std::array<LayerSwitch, LAYER_COUNT> &switches() const { return switches_; }
    const Isolation &isolation() const { return isolation_; }
    bool table_exists() const { return table_exists_; }
    bool watcher() const { return watcher_; }
    const std::array<std::string, LAYER_COUNT> &labels() const { return labels_; }
    const std::vector<std::string> &messages() const { return messages_; }
    const std::vector<std::string> &dialogs() const { return dialogs_; }
    int select_mode() const { return select_mode_; }
    bool sync() const { return sync_; }

    std::vector<std::string> undo_names() const {
        std::vector<std::string> names;
        for (auto it = done_.rbegin(); it != done_.rend(); ++it)
            names.push_back(it->name);
        return names;
    }
    std::vector<std::string> redo_names() const {
        std::vector<std::string> names;
        for (auto it = undone_.rbegin(); it != undone_.rend(); ++it)
            names.push_back(it->name);
        return names;
    }

    // Objects in the scene's tree, the world excluded, in no particular order.
    std::vector<ObjectId> objects_in_scene() const {
        std::vector<ObjectId> ids;
        for (const auto &[id, object] : objects_) {
            if (object.in_scene && id != world_)
                ids.push_back(id);
        }
        return ids;
    }

private:
    static bool is_layer(int layer) { return layer >= 0 && layer < LAYER_COUNT; }

    bool in_scene(ObjectId id) const {
        auto it = objects_.find(id);
        return it != objects_.end() && it->second.in_scene;
    }
    bool is_live(ObjectId id) const { return in_scene(id) && objects_.at(id).type != kExcluded; }

    // A command fetches the table: made if there is none, and emptied when, with the switch
    // off, its members are all gone (the scene may have been replaced).
    void ensure_table() {
        table_exists_ = true;
        forget_replaced_scene();
    }

    bool markers_prove_membership() const { return use_data_ && !marking_pending_; }

    void forget_replaced_scene() {
        const bool same_world = table_world_ == 0 || table_world_ == world_;
        table_world_ = world_;
        if (use_data_)
            return;
        if (!same_world) {
            for (auto &members : layers_)
                members.clear();
            return;
        }
        bool any = false;
        bool one_exists = false;
        for (const auto &members : layers_) {
            for (ObjectId object : members) {
                any = true;
                one_exists = one_exists || in_scene(object);
            }
        }
        if (any && !one_exists) {
            for (auto &members : layers_)
                members.clear();
        }
    }

    void update_labels() {
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            labels_[layer] = std::to_string(layers_[layer].size());
    }

    // Drops the layer's nodes that are not members (not live, or, while the
    // markers prove membership, without the layer's marker); returns the
    // members in order.
    std::vector<ObjectId> walk_members(int layer) {
        std::vector<ObjectId> live;
        std::vector<ObjectId> kept;
        for (ObjectId object : layers_[layer]) {
            if (!is_live(object) || (markers_prove_membership() && read_marker(object) != layer))
                continue;
            live.push_back(object);
            kept.push_back(object);
        }
        layers_[layer] = kept;
        return live;
    }

    // The layer whose list holds the object, or -1.
    int layer_holding(ObjectId object) const {
        for (int each = 0; each < LAYER_COUNT; ++each) {
            if (std::find(layers_[each].begin(), layers_[each].end(), object) != layers_[each].end())
                return each;
        }
        return -1;
    }

    // What an undo record does to a member: no marker written; -1 takes it out.
    void set_membership(int layer, ObjectId object) {
        const int current = layer_holding(object);
        if (current == layer)
            return;
        if (current >= 0) {
            auto &old = layers_[current];
            old.erase(std::find(old.begin(), old.end(), object));
        }
        if (layer >= 0)
            layers_[layer].push_back(object);
    }

    // A switches step's work: members hidden (and unselected) or shown as the switches say, then the
    // switches and the isolation set, in a table that exists.
    void apply_switches(const ModelStep &step, const std::array<LayerSwitch, LAYER_COUNT> &switches,
                        const Isolation &isolation) {
        for (int each = 0; each < LAYER_COUNT; ++each) {
            const bool hide = switches[each] == LayerSwitch::kHidden;
            for (auto it = step.members[each].rbegin(); it != step.members[each].rend(); ++it) {
                objects_[*it].visible = !hide;
                if (hide)
                    unselect(*it);
            }
        }
        if (!table_exists_)
            return;
        switches_ = switches;
        isolation_ = isolation;
    }

    // A show or hide record sets its layer's switch, in a table that exists, and ends an isolation.
    void set_visibility_switch(int layer, bool shown) {
        if (!table_exists_)
            return;
        switches_[layer] = shown ? LayerSwitch::kShown : LayerSwitch::kHidden;
        isolation_ = Isolation();
    }

    // A move record puts the object into layer (in the table of the moment, made if need be) and
    // gives it the text it noted, when the move changed it.
    void restore_assignment(ObjectId object, int layer, bool text_changed, bool has_text,
                            const std::string &text) {
        table_exists_ = true;
        set_membership(layer, object);
        if (!text_changed)
            return;
        objects_[object].has_data = true;
        objects_[object].data = has_text ? text : std::string();
    }

    void assign(int layer, ObjectId object) {
        int current = -1;
        for (int i = 0; i < LAYER_COUNT && current < 0; ++i) {
            if (std::find(layers_[i].begin(), layers_[i].end(), object) != layers_[i].end())
                current = i;
        }
        if (current != layer) {
            if (current >= 0) {
                auto &old = layers_[current];
                old.erase(std::find(old.begin(), old.end(), object));
            }
            layers_[layer].push_back(object);
        }
        if (use_data_)
            write_marker(object, layer);
    }

    void write_marker(ObjectId id, int layer) {
        if (!is_live(id))
            return;
        ModelObject &object = objects_[id];
        object.data = marker_rules::written(object.has_data, object.data, layer);
        object.has_data = true;
    }

    int read_marker(ObjectId id) const {
        const ModelObject &object = objects_.at(id);
        return marker_rules::read(object.has_data, object.data);
    }

    // The object (when with_root) and everything below it, parents first,
    // children in order.
    std::vector<ObjectId> preorder(ObjectId root, bool with_root) const {
        std::vector<ObjectId> order;
        if (with_root)
            order.push_back(root);
        std::vector<std::pair<ObjectId, std::size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            auto &[parent, next] = stack.back();
            const std::vector<ObjectId> &children = objects_.at(parent).children;
            if (next == children.size()) {
                stack.pop_back();
                continue;
            }
            const ObjectId child = children[next++];
            order.push_back(child);
            stack.push_back({child, 0});
        }
        return order;
    }

    bool add_to_selection(ObjectId id) {
        if (!in_scene(id) || std::find(selection_.begin(), selection_.end(), id) != selection_.end())
            return false;
        selection_.push_back(id);
        return true;
    }

    void unselect(ObjectId id) {
        auto it = std::find(selection_.begin(), selection_.end(), id);
        if (it == selection_.end())
            return;
        selection_.erase(it);
        ++reports_;
    }

    // The selection becomes the listed objects in the scene, duplicates dropped;
    // true if changed.
    bool replace_selection(const std::vector<ObjectId> &ids) {
        std::vector<ObjectId> wanted;
        for (ObjectId id : ids) {
            if (in_scene(id) && std::find(wanted.begin(), wanted.end(), id) == wanted.end())
                wanted.push_back(id);
        }
        if (wanted == selection_)
            return false;
        selection_ = wanted;
        return true;
    }

    void set_in_scene(ObjectId root, bool in) {
        for (ObjectId id : preorder(root, true))
            objects_[id].in_scene = in;
    }

    void perform_delete(ModelStep &step) {
        step.removals.clear();
        step.were_selected.clear();
        const std::vector<ObjectId> before = selection_;
        for (ObjectId root : step.roots) {
            if (!in_scene(root) || root == world_)
                continue;
            ModelObject &object = objects_[root];
            std::vector<ObjectId> &siblings = objects_[object.parent].children;
            auto at = std::find(siblings.begin(), siblings.end(), root);
            const ObjectId previous = at == siblings.begin() ? 0 : *(at - 1);
            siblings.erase(at);
            set_in_scene(root, false);
            step.removals.push_back({root, object.parent, previous});
        }
        step.removed = true;
        std::vector<ObjectId> kept;
        for (ObjectId id : before) {
            if (in_scene(id))
                kept.push_back(id);
            else
                step.were_selected.push_back(id);
        }
        selection_ = kept;
        if (!step.were_selected.empty())
            ++reports_;
    }

    void execute_visibility(const ModelStep &step) {
        for (ObjectId id : step.objects) {
            if (objects_[id].freed)
                continue;
            objects_[id].visible = step.show;
            if (!step.show)
                unselect(id);
        }
        set_visibility_switch(step.layer, step.show);
    }

    void undo_step(ModelStep &step) {
        switch (step.kind) {
        case ModelStep::kDelete: {
            for (auto it = step.removals.rbegin(); it != step.removals.rend(); ++it) {
                std::vector<ObjectId> &siblings = objects_[it->parent].children;
                auto after = std::find(siblings.begin(), siblings.end(), it->previous);
                if (it->previous == 0)
                    siblings.insert(siblings.begin(), it->object);
                else if (after == siblings.end())
                    siblings.push_back(it->object);
                else
                    siblings.insert(after + 1, it->object);
                set_in_scene(it->object, true);
            }
            step.removed = false;
            bool changed = false;
            for (ObjectId id : step.were_selected)
                changed = add_to_selection(id) || changed;
            if (changed)
                ++reports_;
            return;
        }
        case ModelStep::kSelection:
            step.at_undo = selection_;
            if (replace_selection(step.before))
                ++reports_;
            return;
        case ModelStep::kVisibility:
            for (ObjectId id : step.objects) {
                if (!objects_[id].freed)
                    objects_[id].visible = !step.show;
            }
            if (!step.show && replace_selection(step.snapshot))
                ++reports_;
            set_visibility_switch(step.layer, !step.show);
            return;
        case ModelStep::kMove:
            for (auto it = step.assignments.rbegin(); it != step.assignments.rend(); ++it) {
                if (in_scene(it->object))
                    restore_assignment(it->object, it->before, it->text_changed, it->had_text,
                                       it->text_before);
            }
            if (table_exists_)
                update_labels();
            return;
        case ModelStep::kSwitches: {
            std::array<LayerSwitch, LAYER_COUNT> shown_or_hidden{};
            for (int each = 0; each < LAYER_COUNT; ++each)
                shown_or_hidden[each] = step.switches_before[each] == LayerSwitch::kHidden
                                            ? LayerSwitch::kHidden
                                            : LayerSwitch::kShown;
            apply_switches(step, shown_or_hidden, step.isolation_before);
            if (table_exists_)
                switches_ = step.switches_before;
            if (replace_selection(step.snapshot))
                ++reports_;
            return;
        }
        case ModelStep::kRename: {
            ModelObject &root = objects_[world_];
            root.has_data = true;
            root.data = step.had_root_text ? step.root_before : std::string();
            return;
        }
        }
    }

    void redo_step(ModelStep &step) {
        switch (step.kind) {
        case ModelStep::kDelete:
            perform_delete(step);
            return;
        case ModelStep::kSelection:
            if (replace_selection(step.at_undo))
                ++reports_;
            return;
        case ModelStep::kVisibility:
            execute_visibility(step);
            return;
        case ModelStep::kMove:
            for (const ModelStep::Assignment &noted : step.assignments) {
                if (in_scene(noted.object))
                    restore_assignment(noted.object, noted.after, noted.text_changed, noted.has_text_after,
                                       noted.text_after);
            }
            if (table_exists_)
                update_labels();
            return;
        case ModelStep::kSwitches:
            apply_switches(step, step.switches_after, step.isolation_after);
            return;
        case ModelStep::kRename:
            objects_[world_].has_data = true;
            objects_[world_].data = step.root_after;
            return;
        }
    }

    void destroy(const ModelStep &step) {
        if (step.kind != ModelStep::kDelete || !step.removed)
            return;
        for (const ModelStep::Removal &removal : step.removals) {
            for (ObjectId id : preorder(removal.object, true))
                objects_[id].freed = true;
        }
    }

    void push_step(ModelStep step) {
        while (!undone_.empty()) {
            destroy(undone_.front());
            undone_.pop_front();
        }
        done_.push_back(std::move(step));
        trim();
    }

    void trim() {
        const std::size_t depth = hostsim::UndoHistory::kDefaultDepth;
        while (done_.size() > depth) {
            destroy(done_.front());
            done_.pop_front();
        }
        while (undone_.size() > depth) {
            destroy(undone_.front());
            undone_.pop_front();
        }
    }

    ObjectId world_;
    std::map<ObjectId, ModelObject> objects_;
    std::vector<ObjectId> selection_;
    int select_mode_ = 0;
    bool sync_ = false;
    std::deque<ModelStep> done_;    // back: the next undo
    std::deque<ModelStep> undone_;  // back: the next redo
    int reports_ = 0;

    bool table_exists_ = false;
    std::array<std::vector<ObjectId>, LAYER_COUNT> layers_;
    bool use_data_ = false;
    bool marking_pending_ = false;
    ObjectId table_world_ = 0;  // the world the table last saw; 0 for a new table
    std::array<LayerSwitch, LAYER_COUNT> switches_{};
    Isolation isolation_;
    bool watcher_ = false;
    std::array<std::string, LAYER_COUNT> labels_;
    std::vector<std::string> messages_;
    std::vector<std::string> dialogs_;
};

// ------------------------------------------------------------------------------------------------
// The real plug-in in hostsim.

using Handlers = std::map<std::string, CommandHandler>;

// Initialises the plug-in once per process, as the host does at start, and
// keeps its handlers: the host's records are emptied between runs, the
// registrations with them.
const Handlers &plugin_handlers() {
    static const Handlers handlers = [] {
        hostsim::reset_session();
        PluginInitRecord record{nullptr, "/nonexistent"};
        Handlers found;
        if (AC3DPluginInit(&record) != 0)
            return found;
        for (const hostsim::CommandRegistration &command : hostsim::session().records.commands)
            found[command.name] = command.handler;
        return found;
    }();
    return handlers;
}

// Calls a registered command the way the host's Tcl command does: writable
// argument copies, in a notification batch, marked as a call into the plug-in.
void run_command(const std::string &name, const std::string &argument, bool with_argument,
                 const char *second = nullptr) {
    std::string name_copy = name;
    std::string argument_copy = argument;
    std::string second_copy = second != nullptr ? second : "";
    char *argv[] = {name_copy.data(), with_argument ? argument_copy.data() : nullptr,
                    second != nullptr ? second_copy.data() : nullptr, nullptr};
    hostsim::Notifications::Batch batch(hostsim::notifications());
    hostsim::PluginCallScope scope;
    plugin_handlers().at(name)(second != nullptr ? 3 : with_argument ? 2 : 1, argv);
}

// The labels as the plug-in last wrote them, read from the tcl_command log.
void read_labels(std::array<std::string, LAYER_COUNT> &labels) {
    for (const std::string &command : hostsim::session().records.tcl_log) {
        int layer = -1;
        int again = -1;
        char count[32] = {};
        if (std::sscanf(command.c_str(), ".layer.frm%d.txtobjs%d configure -text %31s", &layer, &again,
                        count) == 3 &&
            layer == again && layer >= 0 && layer < LAYER_COUNT)
            labels[layer] = count;
    }
    hostsim::session().records.tcl_log.clear();
}

std::string join_ids(const std::vector<ObjectId> &ids) {
    std::ostringstream text;
    for (ObjectId id : ids)
        text << id << ' ';
    return text.str();
}

// Empty when the plug-in and the host agree with the model; else what differs.
std::string compare(const ReferenceModel &model, const std::array<std::string, LAYER_COUNT> &labels) {
    hostsim::Scene &scene = hostsim::current_scene();
    const std::vector<ObjectId> selection = scene.selection().ids();
    if (selection != model.selection())
        return "selection is [" + join_ids(selection) + "], model [" + join_ids(model.selection()) + "]";

    for (const auto &[id, expected] : model.objects()) {
        hostsim::SceneObject *object = scene.find_held(id);
        const std::string which = "object " + std::to_string(id) + ": ";
        if (expected.freed) {
            if (object != nullptr)
                return which + "still held by the host, model has it freed";
            continue;
        }
        if (object == nullptr)
            return which + "not held by the host";
        if (object->state->in_scene != expected.in_scene)
            return which + "in_scene " + std::to_string(object->state->in_scene);
        if (object->state->visible != expected.visible)
            return which + "visible " + std::to_string(object->state->visible) + ", model " +
                   std::to_string(expected.visible);
        if (object->has_data() != expected.has_data)
            return which + "has_data " + std::to_string(object->has_data());
        if (object->data_text() != expected.data)
            return which + "data \"" + object->data_text() + "\", model \"" + expected.data + "\"";
    }

    if (hostsim::undo_history().undo_names() != model.undo_names())
        return "undo history differs (" + std::to_string(hostsim::undo_history().undo_count()) +
               " steps, model " + std::to_string(model.undo_names().size()) + ")";
    if (hostsim::undo_history().redo_names() != model.redo_names())
        return "redo history differs";
    if (hostsim::notifications().count() != (model.watcher() ? 1u : 0u))
        return "the host holds " + std::to_string(hostsim::notifications().count()) + " callbacks";
    if (labels != model.labels()) {
        std::string text = "labels:";
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            text += " " + labels[layer] + "/" + model.labels()[layer];
        return text;
    }
    if (hostsim::session().records.messages != model.messages())
        return "messages differ; last: " + (hostsim::session().records.messages.empty()
                                                ? std::string()
                                                : hostsim::session().records.messages.back());
    if (hostsim::session().records.dialogs != model.dialogs())
        return "dialogs differ";

    if (!model.table_exists())
        return {};
    // The table exists in the plug-in too (get_instance only creates one when
    // none is there).
    const LayerTable *table = get_instance();
    if (table == nullptr)
        return "no table";
    const std::string broken = check_table_invariants(*table);
    if (!broken.empty())
        return "table invariant: " + broken;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        std::vector<ObjectId> members;
        for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next)
            members.push_back(hostsim::id_of_handle(node->object));
        if (members != model.layers()[layer])
            return "layer " + std::to_string(layer) + " is [" + join_ids(members) + "], model [" +
                   join_ids(model.layers()[layer]) + "]";
        if (table->layer_switch(layer) != model.switches()[layer])
            return "layer " + std::to_string(layer) + "'s switch is " +
                   std::to_string(static_cast<int>(table->layer_switch(layer))) + ", model " +
                   std::to_string(static_cast<int>(model.switches()[layer]));
    }
    if (table->isolation().layer != model.isolation().layer)
        return "isolated layer " + std::to_string(table->isolation().layer) + ", model " +
               std::to_string(model.isolation().layer);
    return {};
}

// ------------------------------------------------------------------------------------------------
// The random run.

// An argument text and the number the plug-in reads from it.
struct Argument {
    const char *text;
    int value;
};
const Argument kArguments[] = {
    {"0", 0},
    {"1", 1},
    {"2", 2},
    {"3", 3},
    {"4", 4},
    {"5", 5},
    {"6", 6},
    {"7", 7},
    {"8", 8},
    {"9", 9},
    {"-1", -1},
    {"10", 10},
    {"abc", 0},
    {"3abc", 3},
    {" 7", 7},
    {"99999999999", INT_MAX},
    {"-99999999999", INT_MIN},
};

const char *const kDataTexts[] = {
    "",          "plain",     "//dlayer3",           "notes\n//dlayer7",   "x//dlayer",
    "//dlayerQ", "//dlayer/", "a//dlayer1//dlayer2", "\xe9//dlayer5 tail", "//dlaye/dlayer",
};

const char *const kNames[] = {
    "Wings", "", "  tail\tfin  ", "[exec touch /tmp/x]", "a//dlayer3b", "Wings", "\xc3\xa9l\xc3\xa8ve",
};

const char *const kLayerCommands[] = {
    "voklayer_show",    "voklayer_hide",   "voklayer_move",
    "voklayer_usedata", "voklayer_select", "voklayer_deselect",
};

class Run {
public:
    // With replaces, about one step in fifty replaces the whole scene (host::new), whose objects
    // then take the handles of the old one's.
    Run(unsigned seed, bool replaces)
        : random_(seed), model_(hostsim::current_scene().world()->id), replaces_(replaces) {}

    // Performs one random operation on the host (and so the plug-in) and on the
    // model; returns what it did.
    std::string step() {
        if (replaces_ && below(50) == 0)
            return replace_scene();
        const unsigned pick = below(100);
        if (pick < 14)
            return add_object();
        if (pick < 19)
            return delete_some();
        if (pick < 26)
            return undo();
        if (pick < 30)
            return redo();
        if (pick < 38)
            return select_some();
        if (pick < 41)
            return set_select_mode();
        if (pick < 46)
            return set_data();
        if (pick < 48)
            return set_type();
        if (pick < 50)
            return set_visible();
        if (pick < 52)
            return toggle_sync();
        return command();
    }

    const ReferenceModel &model() const { return model_; }
    void settle() { model_.settle(); }

private:
    unsigned below(unsigned bound) { return static_cast<unsigned>(random_() % bound); }

    std::string with_ids(const std::string &what, const std::vector<ObjectId> &ids) {
        return what + " " + join_ids(ids);
    }

    // A random object of the scene, the world excluded; 0 when there is none.
    ObjectId some_object() {
        const std::vector<ObjectId> ids = model_.objects_in_scene();
        return ids.empty() ? 0 : ids[below(static_cast<unsigned>(ids.size()))];
    }

    std::string add_object() {
        hostsim::Scene &scene = hostsim::current_scene();
        ObjectId parent = scene.world()->id;
        if (below(3) == 0 && some_object() != 0)
            parent = some_object();
        const unsigned kind = below(20);
        const int type = kind < 15 ? hostsim::kTypePoly : kind < 18 ? hostsim::kTypeGroup : kExcluded;
        hostsim::SceneObject *object = scene.add_object(scene.find_in_scene(parent), "o", type);
        model_.add(object->id, parent, type);
        if (below(2) == 0) {
            const char *text = kDataTexts[below(std::size(kDataTexts))];
            object->set_data(text);
            model_.set_data(object->id, true, text);
        }
        return "add " + std::to_string(object->id) + " under " + std::to_string(parent) + " type " +
               std::to_string(type);
    }

    std::string replace_scene() {
        std::string error;
        if (!hostsim::new_scene(error))
            return "new scene refused: " + error;
        model_.replace_scene(hostsim::current_scene().world()->id);
        return "new scene, world " + std::to_string(hostsim::current_scene().world()->id);
    }

    std::string delete_some() {
        std::vector<ObjectId> ids;
        for (unsigned count = 1 + below(2); count > 0; --count) {
            if (ObjectId id = some_object())
                ids.push_back(id);
        }
        std::string error;
        if (!hostsim::delete_objects(ids, error))
            return "delete refused: " + error;
        if (!ids.empty())
            model_.delete_objects(ids);
        return with_ids("delete", ids);
    }

    std::string undo() {
        std::string error;
        const bool done = hostsim::undo(error);
        if (model_.undo() != done)
            return "undo: the host and the model disagree on whether there is a step";
        return "undo";
    }

    std::string redo() {
        std::string error;
        const bool done = hostsim::redo(error);
        if (model_.redo() != done)
            return "redo: the host and the model disagree on whether there is a step";
        return "redo";
    }

    std::string select_some() {
        std::vector<ObjectId> ids;
        for (unsigned count = below(4); count > 0; --count) {
            if (ObjectId id = some_object())
                ids.push_back(id);
        }
        std::string error;
        hostsim::select_objects(ids, error);
        model_.select(ids);
        return with_ids("select", ids);
    }

    std::string set_select_mode() {
        const int mode = below(3) == 0 ? static_cast<int>(2 + below(2)) : static_cast<int>(below(2));
        hostsim::current_scene().set_select_mode(mode);
        model_.set_select_mode(mode);
        return "select mode " + std::to_string(mode);
    }

    std::string set_data() {
        const ObjectId id = some_object();
        if (id == 0)
            return "set data: no object";
        hostsim::SceneObject *object = hostsim::current_scene().find_in_scene(id);
        const bool has_data = below(5) != 0;
        const std::string text = has_data ? kDataTexts[below(std::size(kDataTexts))] : "";
        if (has_data)
            object->set_data(text);
        else
            object->remove_data();
        model_.set_data(id, has_data, text);
        return "set data of " + std::to_string(id) + " to \"" + text + "\"";
    }

    std::string set_type() {
        const ObjectId id = some_object();
        if (id == 0)
            return "set type: no object";
        hostsim::SceneObject *object = hostsim::current_scene().find_in_scene(id);
        const int type = object->type() == kExcluded ? hostsim::kTypePoly : kExcluded;
        object->set_type(type);
        model_.set_type(id, type);
        return "set type of " + std::to_string(id) + " to " + std::to_string(type);
    }

    std::string set_visible() {
        const ObjectId id = some_object();
        if (id == 0)
            return "set visible: no object";
        hostsim::SceneObject *object = hostsim::current_scene().find_in_scene(id);
        object->state->visible = !object->state->visible;
        model_.set_visible(id, object->state->visible);
        return "visible " + std::to_string(id) + " " + std::to_string(object->state->visible);
    }

    std::string toggle_sync() {
        const bool sync = !model_.sync();
        hostsim::notifications().set_sync(sync);
        model_.set_sync(sync);
        return std::string("synchronous notifications ") + (sync ? "on" : "off");
    }

    std::string command() {
        const unsigned pick = below(24);
        if (pick >= 20)
            return layer_manager_command(pick - 20);
        if (pick < 12) {
            const char *name = kLayerCommands[pick / 2];
            const Argument &argument = kArguments[below(std::size(kArguments))];
            run_command(name, argument.text, true);
            perform_in_model(name, argument.value);
            return std::string(name) + " " + argument.text;
        }
        const char *name = pick < 14   ? "voklayer_refreshlayerlist"
                           : pick < 15 ? "voklayer_clear"
                           : pick < 18 ? "voklayer_register_callback"
                                       : "voklayer_unregister_callback";
        run_command(name, "", false);
        perform_in_model(name, 0);
        return name;
    }

    // Isolate (twice as often: its second run on a layer restores), show all, rename.
    std::string layer_manager_command(unsigned pick) {
        const Argument &argument = kArguments[below(std::size(kArguments))];
        if (pick < 2) {
            run_command("voklayer_isolate", argument.text, true);
            model_.isolate(argument.value);
            return std::string("voklayer_isolate ") + argument.text;
        }
        if (pick < 3) {
            run_command("voklayer_showall", "", false);
            model_.show_all();
            return "voklayer_showall";
        }
        const char *name = kNames[below(std::size(kNames))];
        run_command("voklayer_rename", argument.text, true, name);
        model_.rename(argument.value, name);
        return std::string("voklayer_rename ") + argument.text + " {" + name + "}";
    }

    void perform_in_model(const std::string &name, int argument) {
        if (name == "voklayer_show")
            model_.show_or_hide(argument, true);
        else if (name == "voklayer_hide")
            model_.show_or_hide(argument, false);
        else if (name == "voklayer_move")
            model_.move(argument);
        else if (name == "voklayer_usedata")
            model_.use_data(argument);
        else if (name == "voklayer_select")
            model_.select_layer(argument, true);
        else if (name == "voklayer_deselect")
            model_.select_layer(argument, false);
        else if (name == "voklayer_refreshlayerlist")
            model_.refresh();
        else if (name == "voklayer_clear")
            model_.clear();
        else if (name == "voklayer_register_callback")
            model_.register_watcher();
        else if (name == "voklayer_unregister_callback")
            model_.unregister_watcher();
    }

    std::mt19937 random_;
    ReferenceModel model_;
    bool replaces_ = false;
};

// How a run's host treats scenes: never replaced, or replaced now and then with the world's
// handle reused or not.
enum class Replacing { kNever, kWorldReused, kFreshWorld };

// Runs one seed from a fresh host and a cleared plug-in; empty when every step
// agreed.
std::string run_seed(unsigned seed, Replacing replacing = Replacing::kNever) {
    if (plugin_handlers().size() != 14)
        return "the plug-in registered " + std::to_string(plugin_handlers().size()) + " commands, not 14";
    QuietOutput quiet;
    hostsim::reset_session();
    hostsim::HostOptions options;
    options.reuse_world = replacing != Replacing::kFreshWorld;
    hostsim::set_host_options(options);
    run_command("voklayer_clear", "", false);
    hostsim::session().records = hostsim::HostRecords();

    Run run(seed, replacing != Replacing::kNever);
    std::array<std::string, LAYER_COUNT> labels;
    std::deque<std::string> recent;
    std::string failure;
    for (int step = 1; step <= kSteps && failure.empty(); ++step) {
        recent.push_back(run.step());
        if (recent.size() > 8)
            recent.pop_front();
        run.settle();
        read_labels(labels);
        failure = compare(run.model(), labels);
        if (!failure.empty()) {
            std::string text = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " +
                               failure + "\n  the last operations, oldest first:";
            for (const std::string &operation : recent)
                text += "\n    " + operation;
            failure = text;
        }
    }
    // Everything the plug-in holds goes, so that a leak checker sees only real
    // leaks.
    AC3DPluginExit();
    hostsim::reset_session();
    return failure;
}

class ModelRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(ModelRun, AgreesWithTheReferenceModelAfterEveryStep) {
    const std::string failure = run_seed(GetParam());
    EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelRun, ::testing::Range(1u, 21u));

// The same with the scene replaced at random steps: the objects of a new scene take the handles
// of the old one's, which the layers may still hold, and the world keeps its handle or not.
class ReplacedScenesRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(ReplacedScenesRun, AgreesWithTheReferenceModelWithTheWorldReused) {
    const std::string failure = run_seed(GetParam(), Replacing::kWorldReused);
    EXPECT_TRUE(failure.empty()) << failure;
}

TEST_P(ReplacedScenesRun, AgreesWithTheReferenceModelWithAFreshWorld) {
    const std::string failure = run_seed(GetParam(), Replacing::kFreshWorld);
    EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReplacedScenesRun, ::testing::Range(101u, 111u));

}  // namespace
