// The one walk over the scene: how the plug-in learns which objects are in it.
//
// A handle is an address, and a host hands the address of a freed object to the next one it
// makes. The host's one answer about a handle that may be stale is object_exists, and a host that
// keeps no table of its objects can give it only by searching its whole tree: asked about every
// member of a layer, it would make a walk over the layer cost the layer times the scene. So the
// plug-in never asks it per member. An action that needs to know which of its objects are still
// in the scene walks the scene once, from the world down through the children lists, and looks
// each object it meets up in a table of its own: the layer table's index (take_census), or a
// HandleSet of an undo record's objects. An object the walk does not meet is not in the scene; the
// objects it meets were handed out by the host just now, so they need no question.
#pragma once

#include <cstddef>
#include <type_traits>

#include "host/host.h"
#include "layers/forest_walk.h"

// How many objects visit runs behind the walk (see scan_below).
constexpr int kScanLateness = 8;

// Walks every object below root, depth first, parents before their children, children in list
// order. Calls ahead(object) as each object is met and visit(object) kScanLateness objects
// later, so that what ahead asks memory for (the look-up visit makes) has arrived by the time
// visit reads it: the objects of a large scene lie anywhere in memory, and their look-ups land
// anywhere in a table. visit returns false to end the walk there. Returns false when memory ran
// out for the walk's own stack, so that a subtree went unvisited: the caller may then not take an
// object it did not meet for one that is not in the scene. Neither may change the scene.
// visit may take the object's level too (visit(object, level): 1 for a child of root, 2 for a
// grandchild), for a caller that needs to know which objects lie below which.
template <typename Ahead, typename Visit> bool scan_below(HostObject *root, Ahead ahead, Visit visit) {
    struct Met {
        HostObject *object;
        std::size_t level;
    };
    const auto visit_met = [&visit](const Met &met) {
        if constexpr (std::is_invocable_v<Visit &, HostObject *, std::size_t>)
            return visit(met.object, met.level);
        else
            return visit(met.object);
    };
    Met waiting[kScanLateness];
    int count = 0;
    int oldest = 0;
    ForestWalk walk(ac_object_get_childrenlist(root));
    for (HostObject *object = walk.next(); object != nullptr; object = walk.next()) {
        ahead(object);
        const Met met{object, walk.level()};
        if (count < kScanLateness) {
            waiting[(oldest + count++) % kScanLateness] = met;
            continue;
        }
        const Met due = waiting[oldest];
        waiting[oldest] = met;
        oldest = (oldest + 1) % kScanLateness;
        if (!visit_met(due))
            return true;
    }
    for (; count > 0; --count, oldest = (oldest + 1) % kScanLateness) {
        if (!visit_met(waiting[oldest]))
            return true;
    }
    return !walk.incomplete();
}

// The same over the whole scene: every object below the world.
template <typename Ahead, typename Visit> bool scan_scene(Ahead ahead, Visit visit) {
    return scan_below(ac_get_world(), ahead, visit);
}
