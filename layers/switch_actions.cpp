// The actions on every layer's switch at once: isolate (and its restore) and show all.
#include <new>

#include "layers/layer_locks.h"
#include "layers/layer_table.h"
#include "layers/switches_undo.h"

namespace {

void free_lists(List *(&members)[LAYER_COUNT]) {
    for (List *&list : members)
        list_free(&list);
}

// Hands the step to the host, which performs it at once and owns it from then on; when it cannot
// be made, the lists are freed and the user is told.
void add_switches_step(const char *name, List *(&members)[LAYER_COUNT], const LayerTable &table,
                       const SwitchState &after) {
    auto *record = new (std::nothrow) LayerSwitchesUndoable(members, table, after);
    if (record == nullptr) {
        free_lists(members);
        windows_message_dialog("layer : out of memory: the layers' visibility was not changed");
        return;
    }
    add_undoable(name, record);
}

}  // namespace

void LayerTable::collect_members(List *(&members)[LAYER_COUNT]) {
    take_census(kAllLayers, true);
    for (int each = 0; each < LAYER_COUNT; ++each)
        members[each] = member_list(each);
}

List *LayerTable::member_list(int layer) const {
    List *members = nullptr;
    for (const LayerNode *node = heads[layer]; node != nullptr; node = node->next) {
        if (node->census == census_)
            list_add_item_head(&members, node->object);
    }
    return members;
}

void LayerTable::isolate_layer(int layer) {
    if (!is_layer(layer))
        return;
    // One census for the ten layers: each list then holds the layer's members.
    take_census(kAllLayers, true);
    List *members[LAYER_COUNT];
    for (int each = 0; each < LAYER_COUNT; ++each)
        members[each] = member_list(each);
    if (members[layer] == nullptr) {
        free_lists(members);
        return;
    }

    const SwitchState &before = switch_state_;
    SwitchState after = before;
    after.switches[layer] = LayerSwitch::kShown;

    // Isolating the isolated layer again gives the others back their switches from before the
    // isolate: those hidden then stay hidden, the rest of those the isolate hid are shown. It
    // never simply shows all. A layer the isolate left alone (it had no members) keeps its switch.
    if (before.isolation.layer == layer) {
        for (int each = 0; each < LAYER_COUNT; ++each) {
            if (each == layer)
                continue;
            if (before.isolation.switches_before[each] == LayerSwitch::kHidden)
                after.switches[each] = LayerSwitch::kHidden;
            else if (before.switches[each] == LayerSwitch::kHidden)
                after.switches[each] = LayerSwitch::kShown;
        }
        after.isolation = Isolation();
        add_switches_step("Restore layers", members, *this, after);
        return;
    }

    after.isolation.layer = layer;
    for (int each = 0; each < LAYER_COUNT; ++each) {
        after.isolation.switches_before[each] = before.switches[each];
        if (each != layer && members[each] != nullptr)
            after.switches[each] = LayerSwitch::kHidden;
    }
    add_switches_step("Isolate layer", members, *this, after);
}

void LayerTable::show_all_layers() {
    take_census(kAllLayers, true);
    List *members[LAYER_COUNT];
    bool any = false;
    for (int each = 0; each < LAYER_COUNT; ++each) {
        members[each] = member_list(each);
        any = any || members[each] != nullptr;
    }
    if (!any) {
        free_lists(members);
        return;
    }
    SwitchState after;
    for (LayerSwitch &state : after.switches)
        state = LayerSwitch::kShown;
    add_switches_step("Show all layers", members, *this, after);
}

void LayerTable::isolate_selection() {
    // The layers holding a selected object: the selection is the host's, so in the scene.
    bool holds[LAYER_COUNT] = {};
    bool any = false;
    List *selection = ac_selection_get_objects();
    for (List *item = selection; item != nullptr; item = item->next) {
        const int layer = membership_of_selected(static_cast<HostObject *>(item->data));
        if (layer >= 0) {
            holds[layer] = true;
            any = true;
        }
    }
    list_free(&selection);
    if (!any)
        return;

    take_census(kAllLayers, true);
    List *members[LAYER_COUNT];
    for (int each = 0; each < LAYER_COUNT; ++each)
        members[each] = member_list(each);
    const SwitchState &before = switch_state_;
    SwitchState after = before;
    after.isolation = Isolation();
    // Pressed again: the other layers get their switches back by isolate's own rule.
    if (before.isolation.layer == kSelectionIsolated) {
        for (int each = 0; each < LAYER_COUNT; ++each) {
            if (before.isolation.switches_before[each] == LayerSwitch::kHidden)
                after.switches[each] = LayerSwitch::kHidden;
            else if (before.switches[each] == LayerSwitch::kHidden)
                after.switches[each] = LayerSwitch::kShown;
        }
        add_switches_step("Restore layers", members, *this, after);
        return;
    }
    after.isolation.layer = kSelectionIsolated;
    for (int each = 0; each < LAYER_COUNT; ++each) {
        after.isolation.switches_before[each] = before.switches[each];
        if (holds[each])
            after.switches[each] = LayerSwitch::kShown;
        else if (members[each] != nullptr)
            after.switches[each] = LayerSwitch::kHidden;
    }
    add_switches_step("Isolate selected layers", members, *this, after);
    keep_locked_out_of_selection(*this);
}
