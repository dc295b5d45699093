// The reference model's plug-in half: the layers and their table, the commands, the use-data
// switch and the markers, the layers' switches and isolation, the names, and the watcher.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layers/root_lines.h"
#include "tests/model/reference_model.h"
#include "tests/support/marker_rules.h"
#include "tests/support/root_text_helpers.h"

namespace model_test {

namespace {

// The world's child count the watcher saw last. The plug-in keeps it for the
// life of the process, across tables and registrations, and so does the model.
int model_last_child_count = 0;

}  // namespace

// Shows or hides the live members of one layer as a single undoable visibility step. A number that
// is_layer rejects, or a layer with no live members, leaves no step. Walking the members first
// also drops dead or unmarked ones from the table.
void ReferenceModel::show_or_hide(int layer, bool show) {
    ensure_table();
    if (!is_layer(layer))
        return;
    std::vector<ObjectId> members = walk_members(layer);
    if (members.empty())
        return;
    ModelStep step;
    step.kind = ModelStep::kVisibility;
    step.name = show ? "Show layer" : "Hide layer";
    // The objects are stored in reverse member order, so the last member is handled first,
    // matching the head-first host list that the selection commands follow.
    step.objects.assign(members.rbegin(), members.rend());
    step.show = show;
    step.layer = layer;
    // Only a hide keeps the selection, because hiding unselects the members and this snapshot is
    // what can give the selection back; a show leaves the selection alone.
    if (!show)
        step.snapshot = selection_;
    // The generation ties the step's switches to this table: restore_switch_state ignores the step
    // once the table has been remade or replaced.
    step.generation = table_generation_;
    step.switches_before = switches_;
    step.isolation_before = isolation_;
    step.switches_after = switches_;
    // Only the acted-on layer's switch changes; every other switch is copied from before.
    step.switches_after[layer] = show ? LayerSwitch::kShown : LayerSwitch::kHidden;
    // The step is applied before it is pushed, so it goes onto the history already done.
    execute_visibility(step);
    push_step(std::move(step));
}

// Moves each selected object and everything below it into one layer. This works only in select
// mode 0 or 1; any other mode adds a dialog, refreshes the labels and changes nothing.
void ReferenceModel::move(int layer) {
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
    // The locks are read once, so every object is judged against the same set. The step also keeps
    // them so that replay_move can tell these locks apart from ones added later.
    step.locked_then = locked_layers_now();
    // An object reached twice is counted twice but noted once. A member of a locked layer stays
    // where it is, not noted, counted apart each time it is reached; its descendants go on their
    // own account.
    int kept = 0;
    bool kept_below = false;
    std::set<ObjectId> moved_already;
    for (ObjectId selected : selection_) {
        // The walk yields the selected object itself and the objects below it; an object under two
        // selected ancestors comes up once for each.
        for (ObjectId object : preorder(selected, true)) {
            if (moved_already.count(object) != 0) {
                ++moved;
                continue;
            }
            const int before = layer_holding(object);
            // The before >= 0 test guards the lock array. An object already in the target layer is
            // not kept back even if that layer is locked, since its before equals layer.
            if (before >= 0 && before != layer && step.locked_then[before]) {
                ++kept;
                // kept_below records whether a kept object lay below a selected one, not only
                // whether a selected object was itself kept.
                kept_below = kept_below || object != selected;
                continue;
            }
            ++moved;
            moved_already.insert(object);
            // classify_marker_write reads the marker before assign rewrites it, so the noted
            // change describes the old text. before is filled in afterwards because
            // classify_marker_write leaves it at -1.
            step.assignments.push_back(classify_marker_write(object, layer));
            step.assignments.back().before = before;
            assign(layer, object);
        }
    }
    // The members of every locked layer leave the selection, those moved into one among them.
    unselect_members(step.locked_then);
    // moved counts repeat visits, so the message can report more objects than were distinct;
    // selecting a group and its child counts the child twice.
    messages_.push_back("layer : moved " + std::to_string(moved) + " objects to layer " +
                        std::to_string(layer));
    if (kept > 0)
        messages_.push_back("layer : " + std::to_string(kept) +
                            " objects of locked layers left where they are");
    // Every move that passes the mode check is counted here, even one that moved nothing.
    ++locked_move_counts_.moves;
    if (kept_below)
        ++locked_move_counts_.locked_children_kept;
    // A move that assigned nothing leaves no undo step, though its messages and counts still
    // stand.
    if (!step.assignments.empty())
        push_step(std::move(step));
    update_labels();
}

// Zero turns the use-data switch off and also sets user_turned_off_, which stops refresh from
// turning it back on by itself. Any nonzero flag turns it on.
void ReferenceModel::use_data(int flag) {
    ensure_table();
    user_turned_off_ = flag == 0;
    set_use_data(flag != 0);
    update_labels();
}

// Switches whether layer membership is kept in the objects' markers. Turning off while markers
// still prove membership prunes members whose markers disagree. Turning on marks every live member
// once.
void ReferenceModel::set_use_data(bool on) {
    if (!on && markers_prove_membership()) {
        // Turned off, a live node without its marker was never a member.
        for (auto &members : layers_) {
            // The layer index is taken from the element's position in layers_, which the range-for
            // does not give directly.
            const int layer = static_cast<int>(&members - layers_.data());
            std::vector<ObjectId> kept;
            for (ObjectId object : members) {
                // Dead objects stay in the list as they are; only a live object whose marker names
                // another layer, or none, is dropped.
                if (!is_live(object) || read_marker(object) == layer)
                    kept.push_back(object);
            }
            members = kept;
        }
    }
    if (on != use_data_) {
        use_data_ = on;
        // marking_pending_ is set only on a real change, so turning the switch on twice writes the
        // markers at most once.
        marking_pending_ = on;
    }
    if (use_data_) {
        // Just turned on, every live member is marked; on already, the markers are the
        // membership and only those without theirs go.
        const bool mark = marking_pending_;
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            // walk_members runs for every layer even when no marking is due, because it prunes
            // dead and unmarked members. Markers are written only on the first pass after the
            // switch turns on.
            for (ObjectId object : walk_members(layer)) {
                if (mark)
                    write_marker(object, layer);
            }
        }
        marking_pending_ = false;
    }
}

// Rebuilds membership from the objects' markers. When markers prove membership, the table is
// emptied and refilled from markers alone. Otherwise the existing members are pruned and the
// markers add to them.
void ReferenceModel::refresh() {
    ensure_table();
    if (markers_prove_membership()) {
        for (auto &members : layers_)
            members.clear();
    } else {
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            walk_members(layer);
    }
    int marked = 0;
    // Every object below the world is read in preorder. One whose marker names a valid layer is
    // assigned to it, which also takes it out of any other layer.
    for (ObjectId object : preorder(world_, false)) {
        const int layer = read_marker(object);
        if (is_layer(layer)) {
            assign(layer, object);
            // Excluded objects join the layer but do not count towards turning use-data on. If the
            // only marked objects are excluded, marked stays 0 and the switch stays off.
            marked += objects_[object].type != kExcluded ? 1 : 0;
        }
    }
    // Layers read from markers are kept by markers, unless the user said otherwise.
    if (marked > 0 && !use_data_ && !user_turned_off_) {
        set_use_data(true);
        ++switch_counts_.markers_followed;
    }
    update_labels();
    // Reading the root text afterwards re-derives the lock filter, which may unselect members just
    // read into locked layers.
    root_text_read();
}

// Drops the table and the state tied to it. generations_ is not reset, so the next
// make_table_if_none gives a fresh generation and older steps no longer restore their switches.
// The filter flags and the watcher's child count stay as they are.
void ReferenceModel::clear() {
    table_exists_ = false;
    for (auto &members : layers_)
        members.clear();
    use_data_ = false;
    marking_pending_ = false;
    user_turned_off_ = false;
    table_world_ = 0;
    switches_.fill(LayerSwitch::kUnset);
    isolation_ = Isolation();
    isolation_chain_ = 0;
    watcher_ = false;
}

// Selects or unselects a layer's live members. Selecting a locked layer is refused with a message;
// unselecting one is allowed.
void ReferenceModel::select_layer(int layer, bool select) {
    ensure_table();
    if (!is_layer(layer))
        return;
    if (select && layer_locked_now(layer)) {
        messages_.push_back("layer : layer " + std::to_string(layer) + " is locked");
        return;
    }
    // The selection step is pushed before anything changes and holds only the prior selection. It
    // is pushed even when the layer turns out empty or nothing changes.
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
    // Selecting first makes every member visible, including hidden ones; these visibility changes
    // are not recorded in the step.
    for (ObjectId object : members)
        objects_[object].visible = true;
    if (members.empty())
        return;
    // The host list is built head first: the last member comes first.
    bool changed = false;
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        changed = add_to_selection(*it) || changed;
    // report runs once for the whole command rather than once per object.
    if (changed)
        report();
    // Selected, its members are shown.
    switches_[layer] = LayerSwitch::kShown;
    // The layer is not locked: the rule takes out only members of other locked layers selected
    // before (while no command had read the root's text since a lock was typed into it).
    keep_locked_out_of_selection();
}

// Toggles isolation of one layer. If that layer is already isolated, the earlier view comes back;
// otherwise every other switch with objects is hidden. The argument is parsed before ensure_table,
// so a bad number makes no table.
void ReferenceModel::isolate(const std::string &layer_text) {
    int layer = 0;
    if (!layer_argument(layer_text, &layer))
        return;
    ensure_table();
    ModelStep step;
    step.kind = ModelStep::kSwitches;
    // Members are gathered as hideable, so objects in no layer that sit above a layer's member are
    // not among those hidden.
    collect_switch_members(step, true);
    if (isolation_.layer == layer) {
        step.name = "Restore layers";
        restore_isolation(step);
    } else {
        // A layer with no members is not isolated and leaves no step, although ensure_table has
        // already run.
        if (step.members[layer].empty())
            return;
        step.name = "Isolate layer";
        // Only the chosen layer is marked as shown; isolate_switches hides every other switch that
        // has objects.
        std::array<bool, kSwitchCount> shown{};
        shown[layer] = true;
        isolate_switches(step, layer, shown);
    }
    step.snapshot = selection_;
    step.generation = table_generation_;
    // The generation is set just before this call so that restore_switch_state accepts the step.
    // The switches and isolation are then applied to the objects.
    restore_switch_state(step, true);
    apply_switches(step, true);
    push_step(std::move(step));
}

// Lists the objects below the world that no layer holds, in preorder. Excluded objects and
// anything at or below a kept object are skipped. With hideable set, it also skips any object that
// has a layered or kept object below it, since hiding it would hide that one too.
std::vector<ObjectId> ReferenceModel::no_layer_objects(bool hideable,
                                                       const std::vector<ObjectId> &kept) const {
    const auto held = [this](ObjectId id) { return layer_holding(id) >= 0; };
    const auto is_kept = [&kept](ObjectId id) {
        return std::find(kept.begin(), kept.end(), id) != kept.end();
    };
    // Whether the object or one below it is held by a layer or kept: never hidden, nor one above.
    std::map<ObjectId, bool> layered_or_kept;
    const auto below_world = preorder(world_, false);
    // Reverse preorder meets children before their parents, so each child's flag is ready when its
    // parent is reached. For a group G whose child A is in layer 2, A gets true, so G gets true
    // and is not hideable.
    for (auto it = below_world.rbegin(); it != below_world.rend(); ++it) {
        bool any = held(*it) || is_kept(*it);
        for (ObjectId child : objects_.at(*it).children)
            any = any || layered_or_kept[child];
        layered_or_kept[*it] = any;
    }
    // The objects below a kept one.
    std::set<ObjectId> under_kept;
    // Preorder puts a parent before its children, so one pass spreads the kept status downward. A
    // kept object is itself in the set, so it never appears in the result.
    for (ObjectId id : below_world) {
        if (is_kept(id) || under_kept.count(objects_.at(id).parent) != 0)
            under_kept.insert(id);
    }
    std::vector<ObjectId> found;
    for (ObjectId id : below_world) {
        if (held(id) || objects_.at(id).type == kExcluded || under_kept.count(id) != 0)
            continue;
        if (hideable && layered_or_kept[id])
            continue;
        found.push_back(id);
    }
    return found;
}

// Fills the step's member list for each switch: the no-layer slot from no_layer_objects and each
// layer from a walk of its members.
void ReferenceModel::collect_switch_members(ModelStep &step, bool hideable,
                                            const std::vector<ObjectId> &kept) {
    // The walk meets the objects before the census drops any node.
    step.members[kNoLayer] = no_layer_objects(hideable, kept);
    for (int each = 0; each < LAYER_COUNT; ++each)
        step.members[each] = walk_members(each);
    // With hideable set, the full no-layer list is built again. The count rises when some objects
    // in no layer were spared because a layer's member or a kept object lies below them.
    if (hideable) {
        const std::vector<ObjectId> all = no_layer_objects(false, kept);
        if (all.size() > step.members[kNoLayer].size())
            ++switch_counts_.kept_above_layers;
    }
}

// Builds the step that ends the current isolation. The step afterwards holds no isolation and a
// chain of 0.
void ReferenceModel::restore_isolation(ModelStep &step) {
    // What the isolation showed stays shown; what it (or an earlier isolate of its chain) showed
    // or hid gets back its switch from before the first isolate; the rest keeps its own.
    step.switches_before = switches_;
    step.switches_after = switches_;
    step.isolation_before = isolation_;
    step.isolation_after = Isolation();
    for (int each = 0; each < kSwitchCount; ++each) {
        const bool showed = isolation_.showed[each];
        const bool hid = isolation_.hid[each];
        // A layer that was hidden before the first isolate and then hidden by it comes back
        // hidden; one that was unset or shown before comes back shown.
        if (showed)
            step.switches_after[each] = LayerSwitch::kShown;
        else if (hid)
            step.switches_after[each] = isolation_.switches_before[each] == LayerSwitch::kHidden
                                            ? LayerSwitch::kHidden
                                            : LayerSwitch::kShown;
        // A switch can change here without touching objects: only switches with members now get
        // their objects shown or hidden.
        step.touched[each] = (showed || hid) && !step.members[each].empty();
    }
    // Counts only the restores that end a run of two or more isolates in a row.
    if (isolation_chain_ >= 2)
        ++switch_counts_.restores_of_chains;
    step.chain_before = isolation_chain_;
    step.chain_after = 0;
}

// Builds the step for a new isolation of what. Switches marked in shown are shown, and every other
// switch that has members is hidden.
void ReferenceModel::isolate_switches(ModelStep &step, int what,
                                      const std::array<bool, kSwitchCount> &shown) {
    const Isolation &earlier = isolation_;
    const bool chained = earlier.layer >= 0;
    step.switches_before = switches_;
    step.switches_after = switches_;
    step.isolation_before = isolation_;
    Isolation &isolation = step.isolation_after;
    isolation = Isolation();
    isolation.layer = what;
    for (int each = 0; each < kSwitchCount; ++each) {
        // In a chain, the switches from before the first isolate are carried over rather than read
        // now, so a restore returns to the view from before the chain began.
        isolation.switches_before[each] = chained ? earlier.switches_before[each] : switches_[each];
        const bool has_objects = !step.members[each].empty();
        if (shown[each]) {
            step.switches_after[each] = LayerSwitch::kShown;
            isolation.showed[each] = true;
            step.touched[each] = has_objects;
        } else if (has_objects) {
            step.switches_after[each] = LayerSwitch::kHidden;
            isolation.hid[each] = true;
            step.touched[each] = true;
        } else if (chained && (earlier.showed[each] || earlier.hid[each])) {
            isolation.hid[each] = true;
        }
    }
    if (chained)
        ++switch_counts_.chained_isolates;
    step.chain_before = isolation_chain_;
    // chain_after counts isolates made in a row: 1 for the first, then 2, 3 and so on while each
    // one starts from an isolation.
    step.chain_after = chained ? isolation_chain_ + 1 : 1;
}

// Shows the members of every switch, the no-layer slot included, as one step. Objects in no layer
// are collected without sparing, so every one of them is shown.
void ReferenceModel::show_all() {
    ensure_table();
    ModelStep step;
    step.kind = ModelStep::kSwitches;
    step.name = "Show all layers";
    collect_switch_members(step, false);
    bool any = false;
    for (int each = 0; each < kSwitchCount; ++each)
        any = any || !step.members[each].empty();
    // When no switch has a member there is nothing to show, and no step is made.
    if (!any)
        return;
    step.switches_before = switches_;
    step.switches_after.fill(LayerSwitch::kShown);
    // Every switch is marked touched. On undo, apply_switches still skips the switches whose
    // before and after states are equal.
    step.touched.fill(true);
    step.isolation_before = isolation_;
    step.snapshot = selection_;
    step.generation = table_generation_;
    restore_switch_state(step, true);
    apply_switches(step, true);
    push_step(std::move(step));
}

// Acts on the objects held by no layer. The action must match one of the four words exactly, so
// "Show" is refused and counted. The table is made only after the word is accepted.
void ReferenceModel::no_layer(const std::string &action) {
    const bool show = action == "show";
    const bool hide = action == "hide";
    const bool select = action == "select";
    if (!show && !hide && !select && action != "deselect") {
        messages_.push_back("layer : not an action on the objects in no layer: " + action +
                            " (show, hide, select or deselect)");
        ++switch_counts_.no_layer_refused;
        return;
    }
    ensure_table();
    // Select and deselect push a selection step first, as select_layer does, even if nothing turns
    // out to change.
    if (!show && !hide) {
        ModelStep step;
        step.kind = ModelStep::kSelection;
        step.name = "change selection";
        step.before = selection_;
        push_step(std::move(step));
        // Here nothing is spared: every object in no layer is selected or unselected, including
        // those above a layer's member.
        const std::vector<ObjectId> objects = no_layer_objects(false);
        if (objects.empty())
            return;
        ++switch_counts_.no_layer_selections;
        if (!select) {
            for (ObjectId object : objects)
                unselect(object);
            return;
        }
        for (ObjectId object : objects)
            objects_[object].visible = true;
        // The host list is built head first: the last met comes first.
        bool changed = false;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            changed = add_to_selection(*it) || changed;
        if (changed)
            report();
        // The no-layer switch is set to shown only by select, not by deselect.
        switches_[kNoLayer] = LayerSwitch::kShown;
        return;
    }
    // Hiding spares the objects above a layer's member; showing acts on all of them.
    std::vector<ObjectId> objects = no_layer_objects(hide);
    if (objects.empty())
        return;
    // Counts the hide commands in which some objects in no layer were spared.
    if (hide && no_layer_objects(false).size() > objects.size())
        ++switch_counts_.kept_above_layers;
    ++switch_counts_.no_layer_steps;
    ModelStep step;
    step.kind = ModelStep::kVisibility;
    step.name = show ? "Show objects in no layer" : "Hide objects in no layer";
    step.objects.assign(objects.rbegin(), objects.rend());
    step.show = show;
    step.layer = kNoLayer;
    if (hide)
        step.snapshot = selection_;
    step.generation = table_generation_;
    step.switches_before = switches_;
    step.isolation_before = isolation_;
    step.switches_after = switches_;
    step.switches_after[kNoLayer] = show ? LayerSwitch::kShown : LayerSwitch::kHidden;
    execute_visibility(step);
    push_step(std::move(step));
}

// Reads one decimal digit after trimming whitespace, ignoring leading zeros. " 007 " gives word
// "007", significant 2 and number "7", so layer 7; "000" gives number "0", so layer 0. "12" has
// two digits and is refused, as are "", "-1" and "3a". Any digit from 0 to 9 passes, whatever
// is_layer would say.
bool ReferenceModel::layer_argument(const std::string &text, int *layer) {
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    const std::size_t last = text.find_last_not_of(" \t\n\v\f\r");
    // last is npos only when first is, so substr runs only when both were found.
    const std::string word =
        first == std::string::npos ? std::string() : text.substr(first, last + 1 - first);
    const std::size_t digits = word.find_first_not_of("0123456789");
    const std::size_t significant = word.find_first_not_of('0');
    const std::string number = significant == std::string::npos ? "0" : word.substr(significant);
    if (word.empty() || digits != std::string::npos || number.size() != 1) {
        messages_.push_back("layer : not a layer number: " + text);
        ++switch_counts_.bad_arguments;
        return false;
    }
    *layer = number[0] - '0';
    return true;
}

// Matches the trimmed word without regard to case, so " ON " or "Yes" is accepted. Any other word
// adds a message, counts as a bad argument and leaves *on unchanged.
bool ReferenceModel::on_off_argument(const std::string &text, bool *on) {
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    const std::size_t last = text.find_last_not_of(" \t\n\v\f\r");
    std::string word = first == std::string::npos ? std::string() : text.substr(first, last + 1 - first);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char &byte : word)
        byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    for (const char *yes : {"1", "yes", "true", "on"}) {
        if (word == yes) {
            *on = true;
            return true;
        }
    }
    for (const char *no : {"0", "no", "false", "off"}) {
        if (word == no) {
            *on = false;
            return true;
        }
    }
    messages_.push_back("layer : not on or off: " + text);
    ++switch_counts_.bad_arguments;
    return false;
}

void ReferenceModel::selection_marks_off(const std::string &on_text) {
    bool on = false;
    on_off_argument(on_text, &on);
}

namespace {

// A line edit of the root's text, as the plug-in makes one: the key's first line now is the old.
ModelRootLine root_line(const char *text, const RootLineKey &key, bool has_new, const std::string &new_line,
                        const std::string &left_message) {
    // Copies the key's kind, layer and state (a null state becomes an empty string) and records
    // whether the root had text. It also stores the line found now as the old line and the wanted
    // line as the new one. removed_lines starts empty for a forward removal to fill.
    ModelRootLine line;
    line.kind = key.kind;
    line.layer = key.layer;
    line.state = key.state != nullptr ? key.state : "";
    line.had_root_text = text != nullptr;
    const Piece old_line = find_root_line(text, key);
    line.has_old_line = old_line.bytes != nullptr;
    line.old_line = line.has_old_line ? std::string(old_line.bytes, old_line.length) : std::string();
    line.has_new_line = has_new;
    line.new_line = new_line;
    line.removed_lines = std::make_shared<RemovedRootLines>();
    line.left_message = left_message;
    return line;
}

// clean_layer_name returns a buffer that is copied and then released here with std::free.
std::string clean(const std::string &typed) {
    char *name = clean_layer_name(typed.c_str());
    std::string result = name;
    std::free(name);
    return result;
}

}  // namespace

// A root without data gives null, so "no text" stays distinct from an empty text.
const char *ReferenceModel::root_text() const {
    const ModelObject &root = objects_.at(world_);
    return root.has_data ? root.data.c_str() : nullptr;
}

// Applies a root-line edit forward or back, but only while the line is still as the other
// direction left it. Undoing a rename from "//layername3 A" to "//layername3 B" works only while
// the line reads "//layername3 B". If the user has made it "C", the edit returns false and the
// caller posts the line's message.
bool ReferenceModel::replay_root_line(ModelRootLine &line, bool forward) {
    ModelObject &root = objects_[world_];
    const char *text = root.has_data ? root.data.c_str() : nullptr;
    const RootLineKey key = line.key();
    const bool from_exists = forward ? line.has_old_line : line.has_new_line;
    const std::string &from = forward ? line.old_line : line.new_line;
    const Piece found = find_root_line(text, key);
    // With no line found, the text matches only if the side being left had no line. With a line
    // found, its text must equal that side's text exactly.
    const bool as_left =
        found.bytes == nullptr ? !from_exists : from_exists && std::string(found.bytes, found.length) == from;
    if (!as_left)
        return false;
    // The undo takes away a text that the latest run forward had to make.
    if (forward)
        line.had_root_text = text != nullptr;
    char *result = nullptr;
    if (forward && line.has_new_line) {
        // Forward with a new line writes it. Forward without one removes every line of the key and
        // saves them for the undo.
        result = with_root_line(text, key, line.new_line.c_str(), line.new_line.size());
    } else if (forward) {
        line.removed_lines = std::make_shared<RemovedRootLines>();
        result = without_root_lines(text, key, false, nullptr, line.removed_lines.get());
    } else if (!line.has_old_line) {
        // Undoing an edit that added a line removes it. Undoing a change writes the old line back.
        // Undoing a removal puts the saved lines back into the text.
        result = without_root_lines(text, key, true, nullptr, nullptr);
    } else if (line.has_new_line) {
        result = with_root_line(text, key, line.old_line.c_str(), line.old_line.size());
    } else {
        result = line.removed_lines->restored_into(text != nullptr ? text : "");
    }
    // An undo that leaves an empty text where there was no text before gives back "no text" rather
    // than an empty string.
    const bool none = !forward && !line.had_root_text && result[0] == '\0';
    root.has_data = !none;
    root.data = none ? std::string() : std::string(result);
    std::free(result);
    return true;
}

// Renames a layer. The cleaned name is first applied to a throwaway copy only to learn whether
// anything would change, and no change means no step. An empty cleaned name makes the step remove
// the layer's name line.
void ReferenceModel::rename(const std::string &layer_text, const std::string &typed) {
    int layer = 0;
    if (!layer_argument(layer_text, &layer))
        return;
    ensure_table();
    {
        const std::string name = clean(typed);
        bool changed = false;
        // The copy built by with_layer_name is freed at once; the real edit goes through root_line
        // and replay_rename.
        std::free(with_layer_name(root_text(), layer, name.c_str(), &changed));
        if (changed) {
            ModelStep step;
            step.kind = ModelStep::kRename;
            step.name = "Rename layer";
            step.line = root_line(root_text(), RootLineKey::name(layer), !name.empty(),
                                  std::string("//layername") + static_cast<char>('0' + layer) + " " + name,
                                  "layer : the name of layer " + std::to_string(layer) +
                                      " was edited since; left as it is");
            replay_rename(step, true);
            push_step(std::move(step));
        }
    }
    // The root text is read again even when the name did not change.
    root_text_read();
}

// Used for every single root-line edit, such as renames and saved states, in both directions.
// After each one the lock filter is applied to the selection.
void ReferenceModel::replay_rename(ModelStep &step, bool forward) {
    if (!replay_root_line(step.line, forward))
        messages_.push_back(step.line.left_message);
    keep_locked_out_of_selection();
}

// Gives the layer of a selected object for the lock and isolation rules. It gives -1 when no layer
// holds the object, when the object is excluded, or when markers prove membership and its marker
// names another layer.
int ReferenceModel::membership_of_selected(ObjectId id) const {
    const int layer = layer_holding(id);
    if (layer < 0 || objects_.at(id).type == kExcluded)
        return -1;
    if (markers_prove_membership() && read_marker(id) != layer)
        return -1;
    return layer;
}

std::array<bool, LAYER_COUNT> ReferenceModel::locked_layers_now() const {
    std::array<bool, LAYER_COUNT> locked{};
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        locked[layer] = layer_locked_now(layer);
    return locked;
}

// With no table, nothing is unselected.
void ReferenceModel::keep_locked_out_of_selection() {
    if (table_exists_)
        unselect_members(locked_layers_now());
}

int ReferenceModel::unselect_members(const std::array<bool, LAYER_COUNT> &layers) {
    int unselected = 0;
    // The selection is copied because unselect changes selection_ while the loop runs.
    const std::vector<ObjectId> selected = selection_;
    for (ObjectId id : selected) {
        const int layer = membership_of_selected(id);
        if (layer >= 0 && layers[layer]) {
            unselect(id);
            ++unselected;
        }
    }
    return unselected;
}

// The selection filter: takes the members of locked layers out of the selection and says how many.
// It returns early when there is no table or no lock.
void ReferenceModel::filter_locked() {
    if (!table_exists_)
        return;
    std::array<bool, LAYER_COUNT> locked{};
    bool any = false;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        locked[layer] = layer_locked_now(layer);
        any = any || locked[layer];
    }
    if (!any)
        return;
    const int unselected = unselect_members(locked);
    if (unselected > 0)
        messages_.push_back("layer : " + std::to_string(unselected) +
                            " objects of locked layers left out of the selection");
}

// Re-derives whether any layer is locked, which decides whether the filter is registered. When the
// filter goes from off to on, it runs first in settle only if the watcher is not registered yet. A
// registered filter is then applied at once.
void ReferenceModel::root_text_read() {
    const bool registered = filter_;
    filter_ = false;
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        filter_ = filter_ || layer_locked_now(layer);
    if (filter_ && !registered)
        filter_first_ = !watcher_;
    if (filter_)
        filter_locked();
}

void ReferenceModel::root_text_changed_by_step() {
    root_text_read();
}

// Locks or unlocks a layer through its //layerlockN line in the root text. A bad on/off word, or a
// layer already in the asked state, makes no step, but the root text is still read again.
void ReferenceModel::lock(const std::string &layer_text, const std::string &on_text) {
    int layer = 0;
    if (!layer_argument(layer_text, &layer))
        return;
    ensure_table();
    bool on = false;
    if (on_off_argument(on_text, &on) && layer_locked_now(layer) != on) {
        ModelStep step;
        step.kind = ModelStep::kLock;
        step.name = on ? "Lock layer" : "Unlock layer";
        step.layer = layer;
        step.lock = on;
        // A lock adds the line. An unlock has no new line, so the forward replay removes every
        // line of that key.
        step.line = root_line(root_text(), RootLineKey::lock(layer), on,
                              std::string("//layerlock") + static_cast<char>('0' + layer),
                              "layer : the lock of layer " + std::to_string(layer) +
                                  " was edited since; left as it is");
        // Only a lock keeps the selection: locking takes its members out of the selection, and
        // replay_lock's undo gives the selection back.
        if (on)
            step.snapshot = selection_;
        step.generation = table_generation_;
        step.switches_before = switches_;
        step.isolation_before = isolation_;
        // switches_after equals switches_before, so restoring the switch state only reasserts the
        // switches and isolation as they were.
        step.switches_after = switches_;
        replay_lock(step, true);
        push_step(std::move(step));
    }
    root_text_read();
}

void ReferenceModel::replay_lock(ModelStep &step, bool forward) {
    restore_switch_state(step, forward);
    if (!replay_root_line(step.line, forward))
        messages_.push_back(step.line.left_message);
    // Undone, an unlock's step takes the locked layer's members out of the selection and leaves
    // the rest of it alone; a lock's step gives back the selection of when it was made, which
    // the lock had taken its members out of.
    keep_locked_out_of_selection();
    if (step.lock && !forward && replace_selection(step.snapshot))
        report();
}

// Saves the switches and locks under a name as "//layerstate", one switch letter per layer (S, H
// or -), a space, one lock letter per layer (L or -), a space and the name. With layer 0 shown and
// layer 1 hidden, the switch part begins "SH".
void ReferenceModel::save_state(const std::string &typed) {
    ensure_table();
    const std::string name = clean(typed);
    if (name.empty()) {
        messages_.push_back("layer : a layer state needs a name");
    } else {
        std::string line = "//layerstate ";
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            const LayerSwitch state = switches_[layer];
            line += state == LayerSwitch::kShown ? 'S' : state == LayerSwitch::kHidden ? 'H' : '-';
        }
        line += ' ';
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            line += layer_locked_now(layer) ? 'L' : '-';
        line += ' ' + name;
        const RootLineKey key = RootLineKey::state_named(name.c_str());
        const Piece old_line = find_root_line(root_text(), key);
        // A step is made only when the stored line would differ, so saving the same view twice
        // under one name leaves a single step.
        if (old_line.bytes == nullptr || std::string(old_line.bytes, old_line.length) != line) {
            ModelStep step;
            step.kind = ModelStep::kRename;
            step.name = "Save layer state";
            step.line = root_line(root_text(), key, true, line,
                                  "layer : the layer state " + name + " was edited since; left as it is");
            replay_rename(step, true);
            push_step(std::move(step));
        }
    }
    root_text_read();
}

// Removes a saved state's line. An unknown name gets a message and no step; the edit has no new
// line, so every line of that key goes.
void ReferenceModel::delete_state(const std::string &typed) {
    ensure_table();
    const std::string name = clean(typed);
    const RootLineKey key = RootLineKey::state_named(name.c_str());
    if (find_root_line(root_text(), key).bytes == nullptr) {
        messages_.push_back("layer : no layer state named " + name);
    } else {
        ModelStep step;
        step.kind = ModelStep::kRename;
        step.name = "Delete layer state";
        step.line = root_line(root_text(), key, false, std::string(),
                              "layer : the layer state " + name + " was edited since; left as it is");
        replay_rename(step, true);
        push_step(std::move(step));
    }
    root_text_read();
}

// Restores a saved state's switches and locks as one step. The saved switch and lock fields are
// read as exactly LAYER_COUNT bytes each. An unknown name gets a message and no step.
void ReferenceModel::restore_state(const std::string &typed) {
    ensure_table();
    const std::string name = clean(typed);
    const LayerState state = find_layer_state(root_text(), name.c_str());
    if (state.name.bytes == nullptr) {
        messages_.push_back("layer : no layer state named " + name);
        root_text_read();
        return;
    }
    const std::string switches(state.switches, LAYER_COUNT);
    const std::string locks(state.locks, LAYER_COUNT);
    ModelStep step;
    step.kind = ModelStep::kStateRestore;
    step.name = "Restore layer state";
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        walk_members(layer);
    step.generation = table_generation_;
    step.switches_before = switches_;
    step.isolation_before = isolation_;
    step.switches_after = switches_;
    step.snapshot = selection_;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        // A '-' leaves that layer's switch and objects as they are.
        if (switches[layer] != '-') {
            const bool show = switches[layer] == 'S';
            step.visibility[layer] = static_cast<signed char>(show ? 1 : -1);
            step.switches_after[layer] = show ? LayerSwitch::kShown : LayerSwitch::kHidden;
            step.members[layer] = layers_[layer];
        }
        const bool lock = locks[layer] == 'L';
        // Only the locks that differ get a line edit. Their messages are empty because
        // replay_state_restore counts the edits that fail instead.
        if (lock != layer_locked_now(layer)) {
            step.lock_changes[layer] = true;
            step.lock_lines[layer] =
                root_line(root_text(), RootLineKey::lock(layer), lock,
                          std::string("//layerlock") + static_cast<char>('0' + layer), "");
        }
    }
    replay_state_restore(step, true);
    push_step(std::move(step));
    root_text_read();
}

// Replays in a fixed order: switches, then lock lines, then visibility, then the selection. On
// undo the lock lines run from the last layer to the first, the reverse of the forward order.
void ReferenceModel::replay_state_restore(ModelStep &step, bool forward) {
    restore_switch_state(step, forward);
    int left = 0;
    for (int at = 0; at < LAYER_COUNT; ++at) {
        const int layer = forward ? at : LAYER_COUNT - 1 - at;
        if (step.lock_changes[layer] && !replay_root_line(step.lock_lines[layer], forward))
            ++left;
    }
    if (left > 0)
        messages_.push_back("layer : " + std::to_string(left) + " layer locks edited since left as they are");
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        // Undone, only the layers whose switch it changed are shown or hidden again.
        if (step.visibility[layer] == 0 ||
            (!forward && step.switches_before[layer] == step.switches_after[layer]))
            continue;
        // A layer the state hid (-1) is hidden on the way forward and shown again on undo.
        const bool show = (step.visibility[layer] > 0) == forward;
        // The host list is built head first: the last member comes first.
        for (auto it = step.members[layer].rbegin(); it != step.members[layer].rend(); ++it) {
            objects_[*it].visible = show;
            if (!show)
                unselect(*it);
        }
    }
    // Forward, the locked layers' members leave the selection. Undone, the selection from before
    // the restore comes back.
    if (forward)
        keep_locked_out_of_selection();
    else if (replace_selection(step.snapshot)) {
        report();
    }
}

// Isolates the layers that hold selected objects. Pressed again while a selection isolation
// stands, it restores the earlier view instead.
void ReferenceModel::isolate_selection() {
    ensure_table();
    ModelStep step;
    step.kind = ModelStep::kSwitches;
    // Pressed again, whatever is selected, it gives back the view from before.
    const bool restoring = isolation_.layer == kSelectionIsolated;
    std::array<bool, kSwitchCount> holds{};
    bool any = false;
    for (ObjectId id : selection_) {
        const int layer = membership_of_selected(id);
        if (layer >= 0) {
            holds[layer] = true;
            any = true;
        }
    }
    // With nothing selected in any layer, a new isolation leaves no step.
    if (!restoring && !any)
        return;
    if (restoring) {
        collect_switch_members(step, true);
        step.name = "Restore layers";
        restore_isolation(step);
    } else {
        // What is isolated is the selection itself: it and all below it stay in view.
        collect_switch_members(step, true, selection_);
        step.name = "Isolate selected layers";
        isolate_switches(step, kSelectionIsolated, holds);
    }
    step.snapshot = selection_;
    step.generation = table_generation_;
    restore_switch_state(step, true);
    apply_switches(step, true);
    push_step(std::move(step));
    // The layers shown now may hold selected members of a locked layer.
    if (!restoring)
        keep_locked_out_of_selection();
}

void ReferenceModel::settle() {
    // The callbacks run again while they change the selection themselves (the filter does), in
    // the order they were registered in.
    for (int round = 0; round < 4 && reports_ > 0; ++round) {
        reports_ = 0;
        const bool filter_first = filter_ && filter_first_;
        if (filter_first)
            filter_locked();
        if (watcher_)
            watcher_look();
        if (filter_ && !filter_first)
            filter_locked();
    }
}

// Compares the world's child count with the last one seen, which is shared across tables, and
// refreshes only on a change. Going from 5 to 6 refreshes; a second 6 does nothing. A new table
// that sees the same count therefore does not refresh.
void ReferenceModel::watcher_look() {
    if (table_exists_)
        forget_replaced_scene();
    const int count = static_cast<int>(objects_[world_].children.size());
    const bool changed = count != model_last_child_count;
    model_last_child_count = count;
    if (changed)
        refresh();
}

// Each table made gets a new generation, so steps from an earlier table stop restoring switches.
void ReferenceModel::make_table_if_none() {
    if (table_exists_)
        return;
    table_exists_ = true;
    table_generation_ = ++generations_;
    user_turned_off_ = false;
}

// Every command runs this first: it makes a table if there is none and forgets state left by a
// replaced scene.
void ReferenceModel::ensure_table() {
    make_table_if_none();
    forget_replaced_scene();
}

// Resets the view state when the world has changed, or when the table has members and none of them
// is in the scene. A table_world_ of 0 counts as the same world, so the first call only records
// it.
void ReferenceModel::forget_replaced_scene() {
    const bool same_world = table_world_ == 0 || table_world_ == world_;
    table_world_ = world_;
    bool any = false;
    bool one_exists = false;
    for (const auto &members : layers_) {
        for (ObjectId object : members) {
            any = true;
            one_exists = one_exists || in_scene(object);
        }
    }
    // A table in the same world whose members are all gone is reset. A table with no members at
    // all is kept.
    if (same_world && (!any || one_exists))
        return;
    // The switches and the isolation were the old scene's; with the use-data switch off, so were
    // the members.
    switches_.fill(LayerSwitch::kUnset);
    isolation_ = Isolation();
    isolation_chain_ = 0;
    // A new generation stops older steps from restoring this table's switches.
    table_generation_ = ++generations_;
    user_turned_off_ = false;
    if (!use_data_) {
        for (auto &members : layers_)
            members.clear();
    }
}

// The labels count what the table holds without pruning it, so dead members not yet walked are
// still counted.
void ReferenceModel::update_labels() {
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        labels_[layer] = std::to_string(layers_[layer].size());
}

// Prunes a layer's list in place, dropping dead objects and, when markers prove membership, those
// whose marker names another layer. The survivors are returned in table order.
std::vector<ObjectId> ReferenceModel::walk_members(int layer) {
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

// Gives the first layer whose list holds the object, or -1 when none does.
int ReferenceModel::layer_holding(ObjectId object) const {
    for (int each = 0; each < LAYER_COUNT; ++each) {
        if (std::find(layers_[each].begin(), layers_[each].end(), object) != layers_[each].end())
            return each;
    }
    return -1;
}

// A layer of -1 takes the object out of every layer. Moving to the layer that already holds it
// changes nothing, so the object keeps its place in the list.
void ReferenceModel::set_membership(int layer, ObjectId object) {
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

// Shows or hides each touched switch's members in reverse member order, unselecting the ones it
// hides. Forward, it uses the after states; back, the before states.
void ReferenceModel::apply_switches(const ModelStep &step, bool forward) {
    for (int each = 0; each < kSwitchCount; ++each) {
        // An undo never makes a view that was not there: a switch the step left as it was keeps
        // its objects as they are; one not set before shows them.
        if (!step.touched[each] || (!forward && step.switches_before[each] == step.switches_after[each]))
            continue;
        const LayerSwitch state = forward ? step.switches_after[each] : step.switches_before[each];
        const bool hide = state == LayerSwitch::kHidden;
        for (auto it = step.members[each].rbegin(); it != step.members[each].rend(); ++it) {
            objects_[*it].visible = !hide;
            if (hide)
                unselect(*it);
        }
    }
}

// Ignores a step when there is no table or the step belongs to another generation, so an old step
// never overwrites a new table's switches.
void ReferenceModel::restore_switch_state(const ModelStep &step, bool after) {
    if (!table_exists_ || step.generation != table_generation_)
        return;
    switches_ = after ? step.switches_after : step.switches_before;
    isolation_ = after ? step.isolation_after : step.isolation_before;
    isolation_chain_ = after ? step.chain_after : step.chain_before;
}

// Predicts how a move will change an object's marker text. The marker is "//dlayer" (8 bytes)
// followed by a digit. Moving "x//dlayer3" to 5 gives kDigit with previous '3'. "x//dlayer" gives
// kDigitAdded, text without the marker gives kLineAdded, no data gives kTextMade, and the same
// digit gives kNone.
ModelStep::Assignment ReferenceModel::classify_marker_write(ObjectId id, int layer) const {
    ModelStep::Assignment noted{id, -1, layer, MarkerChange::kNone, '\0'};
    if (!use_data_ || !is_live(id))
        return noted;
    const ModelObject &object = objects_.at(id);
    const std::size_t marker = object.data.find("//dlayer");
    if (!object.has_data)
        noted.change = MarkerChange::kTextMade;
    else if (marker == std::string::npos)
        noted.change = MarkerChange::kLineAdded;
    else if (marker + 8 == object.data.size())
        noted.change = MarkerChange::kDigitAdded;
    else if (object.data[marker + 8] != static_cast<char>('0' + layer)) {
        noted.change = MarkerChange::kDigit;
        noted.previous = object.data[marker + 8];
    }
    return noted;
}

// Redoes or undoes a noted marker edit, but only while the text is as the other direction left it.
// An undo needs the target's digit right after the marker; a redo of kDigit needs the previous
// digit there.
bool ReferenceModel::replay_move_text(ObjectId id, ModelStep::Assignment &noted, bool forward) {
    ModelObject &object = objects_[id];
    const char digit = static_cast<char>('0' + noted.after);
    const std::size_t marker = object.has_data ? object.data.find("//dlayer") : std::string::npos;
    const std::size_t at = marker == std::string::npos ? std::string::npos : marker + 8;
    const auto byte_at = [&object, at] { return at < object.data.size() ? object.data[at] : '\0'; };
    if (!forward && (at == std::string::npos || byte_at() != digit))
        return false;
    switch (noted.change) {
    case MarkerChange::kDigit:
        if (forward && (at == std::string::npos || byte_at() != noted.previous))
            return false;
        object.data[at] = forward ? digit : noted.previous;
        return true;
    case MarkerChange::kDigitAdded:
        if (forward) {
            if (at != object.data.size())
                return false;
            object.data += digit;
        } else {
            object.data.erase(at, 1);
        }
        return true;
    case MarkerChange::kLineAdded:
    case MarkerChange::kTextMade: {
        const bool made = noted.change == MarkerChange::kTextMade;
        if (forward) {
            if (marker != std::string::npos)
                return false;
            // The change kind is re-derived from the text as it is now, so a later undo removes
            // the whole text only if this replay created it.
            noted.change = object.has_data ? MarkerChange::kLineAdded : MarkerChange::kTextMade;
            object.data = marker_rules::written(object.has_data, object.data, noted.after);
            object.has_data = true;
            return true;
        }
        object.data = marker_rules::without_marker(object.data);
        // Undoing a made text leaves the object with no data when the marker was all it held.
        if (made && object.data.empty())
            object.has_data = false;
        return true;
    }
    default:
        return true;
    }
}

// Replays a move's assignments in order going forward and in reverse going back, skipping objects
// no longer in the scene.
void ReferenceModel::replay_move(ModelStep &step, bool forward) {
    // The record acts on the table of the moment, made if there is none.
    make_table_if_none();
    const std::array<bool, LAYER_COUNT> locked = locked_layers_now();
    int left = 0;
    int kept = 0;
    const std::size_t count = step.assignments.size();
    for (std::size_t n = 0; n < count; ++n) {
        ModelStep::Assignment &noted = step.assignments[forward ? n : count - 1 - n];
        if (!in_scene(noted.object))
            continue;
        const int target = forward ? noted.after : noted.before;
        const int other = forward ? noted.before : noted.after;
        const int holding = layer_holding(noted.object);
        // A layer locked since the move holds its member in place. Locks already in place when the
        // move was made do not stop it, since the move itself got past them.
        if (holding >= 0 && holding != target && locked[holding] && !step.locked_then[holding]) {
            ++kept;
            continue;
        }
        int layer = target;
        const bool marking = use_data_ && objects_[noted.object].type != kExcluded;
        const auto marked = [this, &noted] {
            const int read = read_marker(noted.object);
            return is_layer(read) ? read : -1;
        };
        if (noted.change != MarkerChange::kNone) {
            if (!replay_move_text(noted.object, noted, forward))
                ++left;
            if (marking)
                layer = marked();
        } else if (marking) {
            const int now = marked();
            // With no text change noted but markers on, a missing marker or one that still names
            // the other side is rewritten for the target. A marker naming a third layer wins, and
            // that object counts as left.
            if (now == -1 || now == other) {
                ModelObject &object = objects_[noted.object];
                if (target >= 0) {
                    object.data = marker_rules::written(object.has_data, object.data, target);
                    object.has_data = true;
                } else if (now >= 0) {
                    // A text that is the marker alone goes with it.
                    object.has_data = object.data.size() != 9;
                    object.data = marker_rules::without_marker(object.data);
                }
            } else if (now != target) {
                layer = now;
                ++left;
            }
        }
        set_membership(layer, noted.object);
    }
    // After the replay, members of the layers locked now leave the selection.
    unselect_members(locked);
    if (left > 0)
        messages_.push_back("layer : " + std::to_string(left) +
                            " objects' data edited since the move left as it is");
    if (kept > 0) {
        messages_.push_back("layer : " + std::to_string(kept) +
                            " objects of locked layers left where they are");
        ++locked_move_counts_.replays_keeping_locked;
    }
    update_labels();
}

// Puts the object into the layer, taking it out of any other. With use-data on, it rewrites the
// marker even when the object was already there. Unlike set_membership, the layer must be a real
// index.
void ReferenceModel::assign(int layer, ObjectId object) {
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

// Dead objects get no marker.
void ReferenceModel::write_marker(ObjectId id, int layer) {
    if (!is_live(id))
        return;
    ModelObject &object = objects_[id];
    object.data = marker_rules::written(object.has_data, object.data, layer);
    object.has_data = true;
}

int ReferenceModel::read_marker(ObjectId id) const {
    const ModelObject &object = objects_.at(id);
    return marker_rules::read(object.has_data, object.data);
}

// Applies a visibility step's switches and then its objects. Freed objects are skipped, and each
// hidden object is also unselected.
void ReferenceModel::execute_visibility(const ModelStep &step) {
    restore_switch_state(step, true);
    for (ObjectId id : step.objects) {
        if (objects_[id].freed)
            continue;
        objects_[id].visible = step.show;
        if (!step.show)
            unselect(id);
    }
}

}  // namespace model_test
