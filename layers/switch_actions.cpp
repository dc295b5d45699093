// The actions on every layer's switch at once: isolate (and its restore) and show all.
#include <new>

#include "layers/layer_table.h"
#include "layers/layer_walks.h"
#include "layers/switches_undo.h"

namespace {

bool is_layer(int layer) {
    return layer >= 0 && layer < LAYER_COUNT;
}

void free_lists(List *(&members)[LAYER_COUNT]) {
    for (List *&list : members)
        list_free(&list);
}

// Hands the step to the host, which performs it at once and owns it from then on; when it cannot
// be made, the lists are freed and the user is told.
void add_switches_step(const char *name, List *(&members)[LAYER_COUNT],
                       const LayerSwitch (&before)[LAYER_COUNT], const LayerSwitch (&after)[LAYER_COUNT],
                       const Isolation &isolation_before, const Isolation &isolation_after) {
    auto *record =
        new (std::nothrow) LayerSwitchesUndoable(members, before, after, isolation_before, isolation_after);
    if (record == nullptr) {
        free_lists(members);
        windows_message_dialog("layer : out of memory: the layers' visibility was not changed");
        return;
    }
    add_undoable(name, record);
}

}  // namespace

List *LayerTable::member_list(int layer) {
    List *members = nullptr;
    walk_members(layer, [&members](HostObject *object) { list_add_item_head(&members, object); });
    return members;
}

void LayerTable::isolate_layer(int layer) {
    if (!is_layer(layer))
        return;
    List *members[LAYER_COUNT];
    for (int each = 0; each < LAYER_COUNT; ++each)
        members[each] = member_list(each);
    if (members[layer] == nullptr) {
        free_lists(members);
        return;
    }

    LayerSwitch before[LAYER_COUNT];
    LayerSwitch after[LAYER_COUNT];
    for (int each = 0; each < LAYER_COUNT; ++each)
        before[each] = after[each] = switches_[each];
    after[layer] = LayerSwitch::kShown;

    // Isolating the isolated layer again gives the others back their switches from before the
    // isolate: those hidden then stay hidden, the rest of those the isolate hid are shown. It
    // never simply shows all. A layer the isolate left alone (it had no members) keeps its switch.
    if (isolation_.layer == layer) {
        for (int each = 0; each < LAYER_COUNT; ++each) {
            if (each == layer)
                continue;
            if (isolation_.switches_before[each] == LayerSwitch::kHidden)
                after[each] = LayerSwitch::kHidden;
            else if (switches_[each] == LayerSwitch::kHidden)
                after[each] = LayerSwitch::kShown;
        }
        add_switches_step("Restore layers", members, before, after, isolation_, Isolation());
        return;
    }

    Isolation isolated;
    isolated.layer = layer;
    for (int each = 0; each < LAYER_COUNT; ++each) {
        isolated.switches_before[each] = before[each];
        if (each != layer && members[each] != nullptr)
            after[each] = LayerSwitch::kHidden;
    }
    add_switches_step("Isolate layer", members, before, after, isolation_, isolated);
}

void LayerTable::show_all_layers() {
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
    LayerSwitch before[LAYER_COUNT];
    LayerSwitch after[LAYER_COUNT];
    for (int each = 0; each < LAYER_COUNT; ++each) {
        before[each] = switches_[each];
        after[each] = LayerSwitch::kShown;
    }
    add_switches_step("Show all layers", members, before, after, isolation_, Isolation());
}
