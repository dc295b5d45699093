// The rule of locked layers.
#include "layers/layer_locks.h"

#include "layers/messages.h"
#include "layers/root_lines.h"

LockedLayers LockedLayers::now() {
    LockedLayers locked;
    locked.any = read_locks(ac_object_get_data(ac_get_world()), locked.layer);
    return locked;
}

unsigned LockedLayers::mask() const {
    unsigned bits = 0;
    for (int each = 0; each < LAYER_COUNT; ++each)
        bits |= layer[each] ? 1U << each : 0U;
    return bits;
}

int unselect_locked_members(const LayerTable &table, const LockedLayers &locked) {
    if (!locked.any)
        return 0;
    // The selection is the host's, so its objects are in the scene: nothing is asked about them
    // but what membership_of_selected asks. The list is a copy: unselecting leaves it as it is.
    List *selection = ac_selection_get_objects();
    int unselected = 0;
    table.for_each_membership(selection, [&locked, &unselected](HostObject *object, int layer) {
        if (layer >= 0 && locked.layer[layer]) {
            ac_unselect_object(object);
            ++unselected;
        }
    });
    list_free(&selection);
    return unselected;
}

int keep_locked_out_of_selection(const LayerTable &table) {
    return unselect_locked_members(table, LockedLayers::now());
}

void report_kept_by_locks(int kept) {
    if (kept > 0)
        tell("layer : %d objects of locked layers left where they are", kept);
}
