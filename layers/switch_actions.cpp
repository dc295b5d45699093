// The actions on several switches at once: isolate (and its restore), isolate the selection's
// layers, show all; and the objects in no layer, which have a switch of their own.
#include <cstdlib>
#include <new>

#include "layers/handle_set.h"
#include "layers/layer_locks.h"
#include "layers/layer_table.h"
#include "layers/messages.h"
#include "layers/no_layer.h"
#include "layers/object_visibility.h"
#include "layers/switches_undo.h"
#include "layers/visibility_undo.h"

namespace {

void free_lists(List *(&members)[kSwitchCount]) {
    for (List *&list : members)
        list_free(&list);
}

// Hands the step to the host, which performs it at once and owns it from then on; when it cannot
// be made, the lists are freed and the user is told. touched: the switches the step shows or
// hides the objects of.
void add_switches_step(const char *name, List *(&members)[kSwitchCount], const LayerTable &table,
                       const SwitchState &after, const bool (&touched)[kSwitchCount]) {
    auto *record = new (std::nothrow) LayerSwitchesUndoable(members, table, after, touched);
    if (record == nullptr) {
        free_lists(members);
        warn("layer : out of memory: the layers' visibility was not changed");
        return;
    }
    add_undoable(name, record);
}

// The switches that leave an isolation: what it showed stays shown, what it hid gets back its
// switch from before the first isolate of the chain (hidden stays hidden, the rest is shown), and
// the rest keeps its own.
SwitchState restored(const SwitchState &before, List *const (&members)[kSwitchCount],
                     bool (&touched)[kSwitchCount]) {
    SwitchState after = before;
    const Isolation &isolation = before.isolation;
    for (int each = 0; each < kSwitchCount; ++each) {
        if (isolation.showed[each])
            after.switches[each] = LayerSwitch::kShown;
        else if (isolation.hid[each])
            after.switches[each] = isolation.switches_before[each] == LayerSwitch::kHidden
                                       ? LayerSwitch::kHidden
                                       : LayerSwitch::kShown;
        touched[each] = (isolation.showed[each] || isolation.hid[each]) && members[each] != nullptr;
    }
    after.isolation = Isolation();
    return after;
}

// The switches of an isolation of what (a layer, or kSelectionIsolated) that shows the switches
// marked in shown and hides every other one with objects. Isolating while isolated keeps the view
// from before the first isolate, to go back to.
SwitchState isolated(const SwitchState &before, int what, const bool (&shown)[kSwitchCount],
                     List *const (&members)[kSwitchCount], bool (&touched)[kSwitchCount]) {
    SwitchState after = before;
    const Isolation &earlier = before.isolation;
    const bool chained = earlier.layer >= 0;
    Isolation &isolation = after.isolation;
    isolation = Isolation();
    isolation.layer = what;
    for (int each = 0; each < kSwitchCount; ++each) {
        isolation.switches_before[each] = chained ? earlier.switches_before[each] : before.switches[each];
        touched[each] = false;
        if (shown[each]) {
            after.switches[each] = LayerSwitch::kShown;
            isolation.showed[each] = true;
            touched[each] = members[each] != nullptr;
        } else if (members[each] != nullptr) {
            after.switches[each] = LayerSwitch::kHidden;
            isolation.hid[each] = true;
            touched[each] = true;
        } else if (chained && (earlier.showed[each] || earlier.hid[each])) {
            // What the chain's earlier isolates changed is given back by the restore too.
            isolation.hid[each] = true;
        }
    }
    return after;
}

// The selected objects, to keep them (and what lies below them) in view when the objects in no
// layer are hidden: what Isolate selected isolates is the selection itself.
class SelectionKept {
public:
    // Takes the objects of selection (a host list, kept by the caller; null: none). ready() false
    // when there is none or memory ran out.
    explicit SelectionKept(List *selection) {
        if (selection == nullptr)
            return;
        for (List *item = selection; item != nullptr; item = item->next)
            ++count_;
        // The array holds handles, so a handle's size is the element size.
        handles_ = static_cast<HostObject **>(
            std::malloc(count_ * sizeof handles_[0]));  // NOLINT(bugprone-sizeof-expression)
        if (handles_ == nullptr)
            return;
        std::size_t at = 0;
        for (List *item = selection; item != nullptr; item = item->next)
            handles_[at++] = static_cast<HostObject *>(item->data);
        ready_ = set_.build(count_, [this](std::size_t position) { return handles_[position]; });
    }
    ~SelectionKept() { std::free(handles_); }
    SelectionKept(const SelectionKept &) = delete;
    SelectionKept &operator=(const SelectionKept &) = delete;

    bool ready() const { return ready_; }
    static bool is_kept(const void *context, const HostObject *object) {
        const auto *kept = static_cast<const SelectionKept *>(context);
        return kept->set_.contains(object, [kept](std::size_t position) { return kept->handles_[position]; });
    }

private:
    HostObject **handles_ = nullptr;  // from malloc
    std::size_t count_ = 0;
    HandleSet set_;
    bool ready_ = false;
};

}  // namespace

void LayerTable::collect_members(List *(&members)[LAYER_COUNT]) {
    take_census(kAllLayers, true);
    for (int each = 0; each < LAYER_COUNT; ++each)
        members[each] = member_list(each);
}

bool LayerTable::collect_switch_members(List *(&members)[kSwitchCount], bool hideable_only, List *selection) {
    NoLayerWalk outside(hideable_only ? NoLayerWalk::Collect::kHideable : NoLayerWalk::Collect::kAll);
    SelectionKept kept(selection);
    if (selection != nullptr && kept.ready())
        outside.keep(SelectionKept::is_kept, &kept);
    // Without memory to tell the selection, nothing in no layer is hidden.
    const bool hide_outside = selection == nullptr || kept.ready();
    const bool saw_all = take_census(kAllLayers, true, hide_outside ? &outside : nullptr);
    for (int each = 0; each < LAYER_COUNT; ++each)
        members[each] = member_list(each);
    members[kNoLayer] = outside.take_objects();
    return saw_all && outside.complete();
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
    // One census for the ten layers, the objects in no layer met on the way.
    List *members[kSwitchCount];
    collect_switch_members(members, true);
    const SwitchState &before = switch_state_;
    bool touched[kSwitchCount] = {};
    // Isolating the isolated layer again gives back the view from before the isolation.
    if (before.isolation.layer == layer) {
        const SwitchState after = restored(before, members, touched);
        add_switches_step("Restore layers", members, *this, after, touched);
        return;
    }
    if (members[layer] == nullptr) {
        free_lists(members);
        return;
    }
    bool shown[kSwitchCount] = {};
    shown[layer] = true;
    const SwitchState after = isolated(before, layer, shown, members, touched);
    add_switches_step("Isolate layer", members, *this, after, touched);
}

void LayerTable::show_all_layers() {
    List *members[kSwitchCount];
    collect_switch_members(members, false);
    bool any = false;
    bool touched[kSwitchCount] = {};
    SwitchState after;
    for (int each = 0; each < kSwitchCount; ++each) {
        any = any || members[each] != nullptr;
        touched[each] = true;
        after.switches[each] = LayerSwitch::kShown;
    }
    if (!any) {
        free_lists(members);
        return;
    }
    add_switches_step("Show all layers", members, *this, after, touched);
}

void LayerTable::isolate_selection() {
    const SwitchState &before = switch_state_;
    bool touched[kSwitchCount] = {};
    // Pressed again, whatever is selected (even nothing), it gives back the view from before.
    if (before.isolation.layer == kSelectionIsolated) {
        List *members[kSwitchCount];
        collect_switch_members(members, true);
        const SwitchState after = restored(before, members, touched);
        add_switches_step("Restore layers", members, *this, after, touched);
        return;
    }
    // The layers holding a selected object: the selection is the host's, so in the scene.
    bool holds[kSwitchCount] = {};
    bool any = false;
    List *selection = ac_selection_get_objects();
    for_each_membership(selection, [&holds, &any](HostObject *, int layer) {
        if (layer >= 0) {
            holds[layer] = true;
            any = true;
        }
    });
    if (!any) {
        list_free(&selection);
        return;
    }
    List *members[kSwitchCount];
    collect_switch_members(members, true, selection);
    list_free(&selection);
    const SwitchState after = isolated(before, kSelectionIsolated, holds, members, touched);
    add_switches_step("Isolate selected layers", members, *this, after, touched);
    keep_locked_out_of_selection(*this);
}

void LayerTable::set_no_layer_visibility(bool show) {
    // The walk asks nothing about the layers' members: it only meets them, to leave them out.
    NoLayerWalk outside(show ? NoLayerWalk::Collect::kAll : NoLayerWalk::Collect::kHideable);
    take_census(0, false, &outside);
    List *objects = outside.take_objects();
    if (objects == nullptr)
        return;
    auto *record = new (std::nothrow) LayerVisibilityUndoable(objects, show, kNoLayer, *this);
    if (record != nullptr)
        add_undoable(show ? "Show objects in no layer" : "Hide objects in no layer", record);
    else
        warn(show ? "layer : out of memory: the objects in no layer could not be shown"
                  : "layer : out of memory: the objects in no layer could not be hidden");
    list_free(&objects);
}

void LayerTable::select_no_layer(bool select) {
    // The step is recorded before anything changes, as for a layer.
    add_undoable_change_selection("change selection");
    NoLayerWalk outside(NoLayerWalk::Collect::kAll);
    take_census(0, false, &outside);
    List *objects = outside.take_objects();
    if (objects == nullptr)
        return;
    if (!select) {
        unselect_objects(objects);
    } else {
        show_objects(objects, true);
        ac_selection_select_objectlist(objects);
        // Selected, they are shown: the switch says so.
        switch_state_.switches[kNoLayer] = LayerSwitch::kShown;
    }
    list_free(&objects);
}
