// The reference model's plug-in half: the layers and their table, the commands, the use-data
// switch and the markers, the layers' switches and isolation, the names, and the watcher.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "layers/layer_names.h"
#include "tests/model/reference_model.h"
#include "tests/support/marker_rules.h"

namespace model_test {

namespace {

// The world's child count the watcher saw last. The plug-in keeps it for the
// life of the process, across tables and registrations, and so does the model.
int model_last_child_count = 0;

}  // namespace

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
    step.objects.assign(members.rbegin(), members.rend());
    step.show = show;
    step.layer = layer;
    if (!show)
        step.snapshot = selection_;
    execute_visibility(step);
    push_step(std::move(step));
}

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
    for (ObjectId selected : selection_) {
        for (ObjectId object : preorder(selected, true)) {
            ModelStep::Assignment noted{object, layer_holding(object), layer, false, false, {}, false, {}};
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

void ReferenceModel::use_data(int flag) {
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

void ReferenceModel::refresh() {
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

void ReferenceModel::clear() {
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

void ReferenceModel::select_layer(int layer, bool select) {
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

void ReferenceModel::isolate(int layer) {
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

void ReferenceModel::show_all() {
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

void ReferenceModel::rename(int layer, const std::string &typed) {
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

void ReferenceModel::settle() {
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

void ReferenceModel::ensure_table() {
    table_exists_ = true;
    forget_replaced_scene();
}

void ReferenceModel::forget_replaced_scene() {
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

void ReferenceModel::update_labels() {
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        labels_[layer] = std::to_string(layers_[layer].size());
}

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

int ReferenceModel::layer_holding(ObjectId object) const {
    for (int each = 0; each < LAYER_COUNT; ++each) {
        if (std::find(layers_[each].begin(), layers_[each].end(), object) != layers_[each].end())
            return each;
    }
    return -1;
}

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

void ReferenceModel::apply_switches(const ModelStep &step,
                                    const std::array<LayerSwitch, LAYER_COUNT> &switches,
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

void ReferenceModel::set_visibility_switch(int layer, bool shown) {
    if (!table_exists_)
        return;
    switches_[layer] = shown ? LayerSwitch::kShown : LayerSwitch::kHidden;
    isolation_ = Isolation();
}

void ReferenceModel::restore_assignment(ObjectId object, int layer, bool text_changed, bool has_text,
                                        const std::string &text) {
    table_exists_ = true;
    set_membership(layer, object);
    if (!text_changed)
        return;
    objects_[object].has_data = true;
    objects_[object].data = has_text ? text : std::string();
}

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

void ReferenceModel::execute_visibility(const ModelStep &step) {
    for (ObjectId id : step.objects) {
        if (objects_[id].freed)
            continue;
        objects_[id].visible = step.show;
        if (!step.show)
            unselect(id);
    }
    set_visibility_switch(step.layer, step.show);
}

}  // namespace model_test
