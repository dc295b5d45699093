// The objects in no layer: every object below the world that no layer holds, leaving out objects
// of the excluded type, as one walk of the scene meets them (the census's; no walk of its own).
//
// Hiding them never hides an object that has a descendant in a layer: a host may hide a group's
// children with it, and the layer's own objects would vanish. Telling which objects those are
// needs the walk's order alone: an object's descendants are met right after it, one level deeper.
#pragma once

#include <cstddef>

#include "host/host.h"

class NoLayerWalk {
public:
    enum class Collect {
        kCount,     // only how many there are
        kAll,       // every one of them (to show, select or deselect)
        kHideable,  // those without a descendant in a layer (to hide)
    };
    explicit NoLayerWalk(Collect collect) : collect_(collect) {}
    ~NoLayerWalk();
    NoLayerWalk(const NoLayerWalk &) = delete;
    NoLayerWalk &operator=(const NoLayerWalk &) = delete;

    // Objects to keep as they are, with all below them, and never to hide one above them either:
    // is_kept(context, object) tells them (the selection, for Isolate selected).
    void keep(bool (*is_kept)(const void *context, const HostObject *object), const void *context) {
        is_kept_ = is_kept;
        kept_context_ = context;
    }

    // Each object the walk meets, in its order (depth first, parents first), with its level
    // (1: a child of the world) and whether a layer holds it.
    void meet(HostObject *object, std::size_t level, bool layered);
    // After the walk's last object. saw_all: the walk met the whole scene.
    void finish(bool saw_all);

    // How many objects are in no layer; meaningful once finished after a whole walk.
    int count() const { return count_; }
    // The objects collected, as a host list (the last met first), handed over to the caller, who
    // frees it with list_free. Null for none, and for kHideable when memory ran out to tell which
    // objects have a descendant in a layer: then none is hidden.
    List *take_objects();
    // False when memory ran out for the list or the walk: the objects collected are not all.
    bool complete() const { return complete_; }

private:
    struct Open {
        HostObject *object;
        bool candidate;      // in no layer, not excluded
        bool layered;        // held by a layer
        bool layered_below;  // a descendant is held by a layer
    };
    void close_to(std::size_t level);
    void add(HostObject *object);

    Collect collect_;
    Open *open_ = nullptr;  // from malloc: the object met at each level on the way down
    std::size_t depth_ = 0;
    std::size_t capacity_ = 0;
    List *objects_ = nullptr;
    bool (*is_kept_)(const void *, const HostObject *) = nullptr;
    const void *kept_context_ = nullptr;
    std::size_t kept_level_ = 0;  // a kept object's level while the walk is below it; 0: none
    int count_ = 0;
    bool complete_ = true;
};
