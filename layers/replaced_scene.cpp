// Telling a replaced scene from the open one, as far as the host lets the plug-in see it.
//
// A handle is an address, and a host gives the addresses of a freed scene's objects to the next
// scene's. What the host does show is a new world, or every member gone at once; either means
// the table belongs to a scene that is no longer there. Its switches and isolation were that
// scene's. With the use-data switch on, the markers guard the members (see layer_table.h); with
// it off, a handle is all the table has, so the members go too.
#include "layers/layer_table.h"
#include "layers/scene_scan.h"

bool LayerTable::any_member_in_scene() const {
    // The walk stops at the first member it meets: in the usual case one of the first objects.
    // (One question, object_exists of a member, would cost a host that keeps no table of its
    // objects a search of its whole tree all the same, and a gone member would still leave the
    // rest to be found.)
    bool found = false;
    const bool saw_all = scan_scene([this](const HostObject *object) { index.prefetch(object); },
                                    [this, &found](const HostObject *object) {
                                        found = index.find(object) != nullptr;
                                        return !found;
                                    });
    // A walk that missed part of the scene proves nothing gone.
    return found || !saw_all;
}

bool LayerTable::forget_replaced_scene(bool gone_members_tell) {
    HostObject *world = ac_get_world();
    const bool same_world = world_ == nullptr || world_ == world;
    world_ = world;
    const bool replaced = !same_world || (gone_members_tell && total_members() > 0 && !any_member_in_scene());
    if (!replaced)
        return false;
    switch_state_ = SwitchState();
    generation_ = new_generation();
    user_turned_off_ = false;
    if (!use_data_)
        forget_members();
    return true;
}
