// The random run: each step picks one operation, as a user and the host would make it, and
// performs it on the host (and so the plug-in) and on the model; a failure names the seed, the
// step and the last operations.
#include "tests/model/random_run.h"

#include <algorithm>
#include <array>
#include <climits>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/plugin_entry.h"
#include "hostsim/notifications.h"
#include "hostsim/session.h"
#include "layers/root_lines.h"
#include "tests/model/model_comparison.h"
#include "tests/model/plugin_in_hostsim.h"
#include "tests/model/reference_model.h"
#include "tests/support/quiet_output.h"

namespace model_test {

namespace {

constexpr int kSteps = 2000;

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

// What the commands beyond the first ten are given for a layer besides those: texts that read as a
// layer only when nothing but blanks and leading zeros stand around one digit.
const char *const kStrictLayers[] = {"007", " 3 ", "\t5\n", "00", "+3", "", "1.0", "0x3", "3 4", "010"};

// What voklayer_lock and voklayer_selectionmarks are given for on or off.
const char *const kOnOff[] = {"1", "0", "yes", "No", "TRUE", "false", " on ", "OFF", "2", "maybe", "", "-1"};

// voklayer_nolayer's actions, and texts that are none (the action is read as it is typed).
const char *const kNoLayerActions[] = {"show", "hide", "select", "deselect", "Show", " hide", "toggle", ""};

const char *const kDataTexts[] = {
    "",          "plain",     "//dlayer3",           "notes\n//dlayer7",   "x//dlayer",
    "//dlayerQ", "//dlayer/", "a//dlayer1//dlayer2", "\xe9//dlayer5 tail", "//dlaye/dlayer",
};

const char *const kNames[] = {
    "Wings", "", "  tail\tfin  ", "[exec touch /tmp/x]", "a//dlayer3b", "Wings", "\xc3\xa9l\xc3\xa8ve",
};

// Names that clean to the same name: with tabs for spaces, or the same first 100 bytes.
const char *const kStateNames[] = {
    "Review",
    " Review\t",
    "",
    "[exec touch /tmp/x] $y",
    "Other",
    "Re\tview",
    "Re view",
    "Review of the wings, the tail and the fins before the customer sees them, as agreed on Monday, at ten "
    "in the morning",
    "Review of the wings, the tail and the fins before the customer sees them, as agreed on Monday, at ten "
    "in the afternoon",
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
        // A chain of operations planned by an earlier step goes on first, one operation a step.
        if (!planned_.empty()) {
            const auto next = planned_.front();
            planned_.pop_front();
            return next();
        }
        if (replaces_ && below(50) == 0)
            return replace_scene();
        // Groups of parts come less often than single objects, so that the scene grows as fast.
        const unsigned pick = below(100);
        if (pick < 9)
            return add_object();
        if (pick < 11)
            return add_group();
        if (pick < 16)
            return delete_some();
        if (pick < 23)
            return undo();
        if (pick < 27)
            return redo();
        if (pick < 35)
            return select_some();
        if (pick < 38)
            return set_select_mode();
        if (pick < 41)
            return set_data();
        if (pick < 43)
            return edit_data();
        if (pick < 45)
            return set_type();
        if (pick < 47)
            return set_visible();
        if (pick < 49)
            return toggle_sync();
        if (pick < 51)
            return toggle_use_data();
        if (pick < 57)
            return select_and_move(true);
        if (pick < 60)
            return select_and_move(false);
        if (pick < 65)
            return lock_a_part();
        if (pick < 67)
            return layer_a_part_of_unlayered_group();
        if (pick < 71)
            return no_layer_command();
        if (pick < 73)
            return plan_isolation_chain();
        return command();
    }

    const ReferenceModel &model() const { return model_; }
    // The step just done was voklayer_refreshlayerlist (asked once: the next step starts afresh).
    bool refreshed() {
        const bool refreshed = refreshed_;
        refreshed_ = false;
        return refreshed;
    }
    void settle() { model_.settle(); }

private:
    // --- The objects in no layer, chained isolations, and the commands' strict arguments

    // voklayer_nolayer with one of its actions, or now and then one that is none.
    std::string no_layer_command() {
        const char *action = kNoLayerActions[below(10) == 0 ? 4 + below(4) : below(4)];
        run_command("voklayer_nolayer", action, true);
        model_.no_layer(action);
        return std::string("voklayer_nolayer {") + action + "}";
    }

    // A layer with members in the model, other than not; -1 when there is none.
    int layer_with_members(int other = -1) {
        std::vector<int> layers;
        for (int each = 0; each < LAYER_COUNT; ++each) {
            if (each != other && !model_.layers()[each].empty())
                layers.push_back(each);
        }
        return layers.empty() ? -1 : layers[below(static_cast<unsigned>(layers.size()))];
    }

    std::string isolate(const std::string &text) {
        run_command("voklayer_isolate", text, true);
        model_.isolate(text);
        return "voklayer_isolate {" + text + "}";
    }

    std::string isolate_selection() {
        run_command("voklayer_isolateselection", "", false);
        model_.isolate_selection();
        return "voklayer_isolateselection";
    }

    // Selects a member of some layer, or (none) nothing, as a user does before Isolate selected.
    std::string select_a_member(bool none) {
        std::vector<ObjectId> ids;
        const int layer = layer_with_members();
        if (!none && layer >= 0) {
            const std::vector<ObjectId> &members = model_.layers()[layer];
            const ObjectId id = members[below(static_cast<unsigned>(members.size()))];
            // The layers may still hold objects of a scene replaced since.
            const auto object = model_.objects().find(id);
            if (object != model_.objects().end() && object->second.in_scene)
                ids.push_back(id);
        }
        std::string error;
        hostsim::select_objects(ids, error);
        model_.select(ids);
        return with_ids("select", ids);
    }

    // Isolations made while isolated, and their way back, one operation a step: isolate A, B and
    // B again; isolate A, the selection's layers and those again (whatever is selected then);
    // the selection's layers, A and A again. A layer is now and then typed with blanks or zeros.
    std::string plan_isolation_chain() {
        const int first = layer_with_members();
        if (first < 0)
            return "isolation chain: no layer with members";
        const int second = layer_with_members(first);
        const auto typed = [this](int layer) {
            const std::string digit = std::to_string(layer);
            const unsigned how = below(6);
            return how == 0 ? " " + digit : how == 1 ? "0" + digit : digit;
        };
        const unsigned kind = below(3);
        if (kind == 0 && second >= 0) {
            const std::string b = typed(second);
            planned_.push_back([this, b] { return isolate(b); });
            planned_.push_back([this, b] { return isolate(b); });
            return isolate(typed(first)) + " (a chain of three)";
        }
        if (kind == 1) {
            planned_.push_back([this] { return select_a_member(false); });
            planned_.push_back([this] { return isolate_selection(); });
            const bool none = below(3) == 0;
            planned_.push_back([this, none] { return select_a_member(none); });
            planned_.push_back([this] { return isolate_selection(); });
            return isolate(typed(first)) + " (then the selection's layers, twice)";
        }
        const std::string a = typed(first);
        planned_.push_back([this] { return isolate_selection(); });
        planned_.push_back([this, a] { return isolate(a); });
        planned_.push_back([this, a] { return isolate(a); });
        return select_a_member(false) + " (then the selection's layers, a layer twice)";
    }

    // A group in no layer gets a part in a layer: the user selects a part of a group no layer
    // holds and moves it, so that the group has a descendant in a layer while in none itself.
    std::string layer_a_part_of_unlayered_group() {
        std::vector<ObjectId> parts;
        for (ObjectId id : model_.objects_in_scene()) {
            const ModelObject &object = model_.objects().at(id);
            if (object.children.empty() || layer_of(id) >= 0 || object.type == kExcluded)
                continue;
            for (ObjectId child : object.children)
                parts.push_back(child);
        }
        if (parts.empty())
            return "layer a part of a group in no layer: none";
        const ObjectId id = parts[below(static_cast<unsigned>(parts.size()))];
        std::string error;
        hostsim::select_objects({id}, error);
        model_.select({id});
        model_.settle();
        const std::string layer = std::to_string(below(LAYER_COUNT));
        run_command("voklayer_move", layer, true);
        model_.move(layer[0] - '0');
        return "move part " + std::to_string(id) + " of a group in no layer to " + layer;
    }

    // A layer's text for the commands beyond the first ten: mostly as the first ten take them,
    // now and then one of the strict ones.
    const char *strict_layer_text() {
        return below(4) == 0 ? kStrictLayers[below(std::size(kStrictLayers))]
                             : kArguments[below(std::size(kArguments))].text;
    }

public:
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

    // A group of parts: a group (under the world, or now and then under an object) with one to
    // three children, some with a child of their own, and data texts as add_object gives them.
    std::string add_group() {
        hostsim::Scene &scene = hostsim::current_scene();
        ObjectId parent = scene.world()->id;
        if (below(4) == 0 && some_object() != 0)
            parent = some_object();
        const ObjectId group = add_to(parent, hostsim::kTypeGroup);
        std::string added = "add group " + std::to_string(group) + " under " + std::to_string(parent) + ":";
        for (unsigned count = 1 + below(3); count > 0; --count) {
            const ObjectId part = add_to(group, hostsim::kTypePoly);
            added += " " + std::to_string(part);
            if (below(3) == 0)
                added += " (" + std::to_string(add_to(part, hostsim::kTypePoly)) + ")";
        }
        return added;
    }

    ObjectId add_to(ObjectId parent, int type) {
        hostsim::Scene &scene = hostsim::current_scene();
        hostsim::SceneObject *object = scene.add_object(scene.find_in_scene(parent), "o", type);
        model_.add(object->id, parent, type);
        if (below(2) == 0) {
            const char *text = kDataTexts[below(std::size(kDataTexts))];
            object->set_data(text);
            model_.set_data(object->id, true, text);
        }
        return object->id;
    }

    // The layer whose list holds the object in the model, or -1.
    int layer_of(ObjectId id) const {
        for (int each = 0; each < LAYER_COUNT; ++each) {
            const std::vector<ObjectId> &members = model_.layers()[each];
            if (std::find(members.begin(), members.end(), id) != members.end())
                return each;
        }
        return -1;
    }

    bool locked(int layer) const {
        const ModelObject &root = model_.objects().at(hostsim::current_scene().world()->id);
        return layer >= 0 && layer_locked(root.has_data ? root.data.c_str() : nullptr, layer);
    }

    // A random group (an object with children) outside the locked layers, as a user can select
    // one, or any when there is no such; or a random part (an object below one of the world's
    // children) in a layer its parent is not in, or any part when there is no such. 0 when there
    // is none at all.
    ObjectId some_group_or_part(bool group) {
        const ObjectId world = hostsim::current_scene().world()->id;
        std::vector<ObjectId> any;
        std::vector<ObjectId> wanted;
        for (ObjectId id : model_.objects_in_scene()) {
            const ModelObject &object = model_.objects().at(id);
            if (group ? object.children.empty() : object.parent == world)
                continue;
            any.push_back(id);
            const int layer = layer_of(id);
            if (group ? !locked(layer) : layer >= 0 && layer != layer_of(object.parent))
                wanted.push_back(id);
        }
        const std::vector<ObjectId> &from = wanted.empty() ? any : wanted;
        return from.empty() ? 0 : from[below(static_cast<unsigned>(from.size()))];
    }

    // What a user does to put a group (or one of its parts) on a layer: selects it and moves the
    // selection, in two operations of their own.
    std::string select_and_move(bool group) {
        const ObjectId id = some_group_or_part(group);
        if (id == 0)
            return group ? "move a group: none" : "move a part: none";
        std::string error;
        hostsim::select_objects({id}, error);
        model_.select({id});
        model_.settle();
        const Argument &argument = kArguments[below(LAYER_COUNT)];
        run_command("voklayer_move", argument.text, true);
        model_.move(argument.value);
        last_moved_ = id;
        move_depth_ = model_.undo_names().size();
        return std::string(group ? "move group " : "move part ") + std::to_string(id) + " to " +
               argument.text;
    }

    // What a user does to keep parts where they are: locks the layer a part below a group is in,
    // with the command, or by typing the lock's line into the root's data text (no step); now and
    // then deletes a lock's line from the text again. Or, having moved a group, types the lock of
    // the layer it went to and undoes (the undo meets a layer locked since the move), or undoes,
    // types the lock of the layer it came back to and redoes (the redo meets one too).
    std::string lock_a_part() {
        const unsigned how = below(8);
        if (how == 7)
            return type_root_lock_line(-1);
        const std::vector<std::string> undo_names = model_.undo_names();
        if (how < 4 && !undo_names.empty() && undo_names.size() == move_depth_ &&
            undo_names.front() == "Move to layer") {
            const bool undo_first = how == 3;
            // Each operation's selection changes reach the callbacks before the next one.
            std::string done;
            if (undo_first) {
                done = undo() + ", ";
                model_.settle();
            }
            const int layer = layer_of(last_moved_);
            done += type_root_lock_line(layer >= 0 ? layer : -2) + ", ";
            done += undo_first ? redo() : undo();
            return done;
        }
        const int layer = layer_of(some_group_or_part(false));
        if (layer < 0)
            return "lock a part's layer: none";
        if (how < 5)
            return type_root_lock_line(layer);
        const std::string text = std::to_string(layer);
        run_command("voklayer_lock", text, true, "1");
        model_.lock(text, "1");
        return "voklayer_lock " + text + " 1";
    }

    // Types layer's lock line at the end of the root's data text, or (layer -1) deletes the
    // text's first lock line; nothing for layer -2.
    std::string type_root_lock_line(int layer) {
        hostsim::SceneObject *root = hostsim::current_scene().world();
        const char *const old_text = root->data_block();
        std::string text = old_text != nullptr ? old_text : "";
        if (layer >= 0) {
            text += "\n//layerlock" + std::to_string(layer);
        } else if (layer == -2) {
            return "no layer to lock";
        } else {
            const std::size_t line = text.find("//layerlock");
            if (line == std::string::npos)
                return "no lock line to delete from the root's text";
            const std::size_t end = text.find('\n', line);
            text.erase(line, end == std::string::npos ? std::string::npos : end + 1 - line);
        }
        root->set_data(text);
        model_.set_data(root->id, true, text);
        return "root's text typed: \"" + text + "\"";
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

    // An edit of a data text as a user makes it between two commands, so that undo and redo find
    // texts that are not what their step left: a line added at the end, a word put in front, or
    // the first marker's digit changed. The scene's root object, where the names are, too.
    std::string edit_data() {
        const ObjectId id = below(4) == 0 ? hostsim::current_scene().world()->id : some_object();
        if (id == 0)
            return "edit data: no object";
        hostsim::SceneObject *object = hostsim::current_scene().find_in_scene(id);
        const char *const old_text = object->data_block();
        std::string text = old_text != nullptr ? old_text : "";
        const unsigned how = below(3);
        const std::size_t marker = text.find("//dlayer");
        if (id == hostsim::current_scene().world()->id && below(4) == 0)
            // A state line typed by hand, its name not clean: it is found by its clean name.
            text += "\n//layerstate SHSHSHSHSH L-------L- \tRe\tview  ";
        else if (how == 0)
            text += "\nchecked by QA";
        else if (how == 1)
            text = "QA " + text;
        else if (marker != std::string::npos && marker + 8 < text.size())
            text[marker + 8] = static_cast<char>('0' + below(10));
        else
            text += "\r//dlayer" + std::to_string(below(10));
        object->set_data(text);
        model_.set_data(id, true, text);
        return "edit data of " + std::to_string(id) + " to \"" + text + "\"";
    }

    // The use-data switch turned the other way.
    std::string toggle_use_data() {
        const bool on = !model_.use_data_switch();
        run_command("voklayer_usedata", on ? "1" : "0", true);
        model_.use_data(on ? 1 : 0);
        return std::string("voklayer_usedata ") + (on ? "1" : "0");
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
        const unsigned pick = below(30);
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
        refreshed_ = pick < 14;
        return name;
    }

    // Isolate (twice as often: its second run on a layer restores), show all, rename, lock (twice
    // as often, locking more often than not), the layer states, isolating the selection's layers.
    std::string layer_manager_command(unsigned pick) {
        const std::string layer = strict_layer_text();
        if (pick < 2)
            return isolate(layer);
        if (pick < 3) {
            run_command("voklayer_showall", "", false);
            model_.show_all();
            return "voklayer_showall";
        }
        if (pick < 4) {
            const char *name = kNames[below(std::size(kNames))];
            run_command("voklayer_rename", layer, true, name);
            model_.rename(layer, name);
            return "voklayer_rename {" + layer + "} {" + name + "}";
        }
        if (pick < 6) {
            // Locking more often than not; now and then a word that is neither on nor off.
            const char *on = below(4) == 0 ? kOnOff[below(std::size(kOnOff))] : below(3) == 0 ? "0" : "1";
            run_command("voklayer_lock", layer, true, on);
            model_.lock(layer, on);
            return "voklayer_lock {" + layer + "} {" + on + "}";
        }
        if (pick < 9) {
            const char *state = kStateNames[below(std::size(kStateNames))];
            const char *command = pick == 6   ? "voklayer_savestate"
                                  : pick == 7 ? "voklayer_restorestate"
                                              : "voklayer_deletestate";
            run_command(command, state, true);
            if (pick == 6)
                model_.save_state(state);
            else if (pick == 7)
                model_.restore_state(state);
            else
                model_.delete_state(state);
            return std::string(command) + " {" + state + "}";
        }
        if (pick == 9 && below(4) == 0) {
            // The dialog's selection marks, turned off or given what is neither on nor off.
            const char *on = below(2) == 0 ? kOnOff[8 + below(4)] : kOnOff[1 + 2 * below(4)];
            run_command("voklayer_selectionmarks", on, true);
            model_.selection_marks_off(on);
            return std::string("voklayer_selectionmarks {") + on + "}";
        }
        return isolate_selection();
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
    std::deque<std::function<std::string()>> planned_;  // the rest of a chain, done first
    bool refreshed_ = false;
    ObjectId last_moved_ = 0;     // the group or part select_and_move last moved
    std::size_t move_depth_ = 0;  // the undo history's depth after that move
};

}  // namespace

std::string run_seed(unsigned seed, Replacing replacing, LockedMoveCounts *counts,
                     SwitchCounts *switch_counts) {
    if (plugin_handlers().size() != 20)
        return "the plug-in registered " + std::to_string(plugin_handlers().size()) + " commands, not 20";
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
        if (failure.empty() && run.refreshed())
            failure = compare_no_layer_count(run.model());
        if (!failure.empty()) {
            std::string text = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " +
                               failure + "\n  the last operations, oldest first:";
            for (const std::string &operation : recent)
                text += "\n    " + operation;
            failure = text;
        }
    }
    if (counts != nullptr)
        *counts = run.model().locked_move_counts();
    if (switch_counts != nullptr)
        *switch_counts = run.model().switch_counts();
    // Everything the plug-in holds goes, so that a leak checker sees only real
    // leaks.
    AC3DPluginExit();
    hostsim::reset_session();
    return failure;
}

}  // namespace model_test
