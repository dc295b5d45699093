// Telling a replaced scene from the open one, as far as the host lets the plug-in see it.
//
// A handle is an address, and a host gives the addresses of a freed scene's objects to the next
// scene's. With the use-data switch on, the markers guard the members (see layer_table.h). With it
// off, a handle is all the table has; what the host does show is a new world, or every member
// gone at once, and either means the members belong to a scene that is no longer there.
#include "layers/layer_table.h"

bool LayerTable::forget_replaced_scene() {
    HostObject *world = ac_get_world();
    const bool same_world = world_ == nullptr || world_ == world;
    world_ = world;
    if (use_data_)
        return false;
    bool replaced = !same_world;
    if (!replaced && total_members() > 0) {
        // All gone: in the usual case the first member answers, and the search stops there.
        replaced = true;
        for (int layer = 0; layer < LAYER_COUNT && replaced; ++layer) {
            for (const LayerNode *node = heads[layer]; node != nullptr; node = node->next) {
                if (object_exists(node->object) != 0) {
                    replaced = false;
                    break;
                }
            }
        }
    }
    if (replaced)
        forget_members();
    return replaced;
}
