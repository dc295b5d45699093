// The objects in no layer, met by a walk of the scene.
#include "layers/no_layer.h"

#include <cstdlib>

#include "layers/layer_table.h"

NoLayerWalk::~NoLayerWalk() {
    std::free(open_);
    if (objects_ != nullptr)
        list_free(&objects_);
}

void NoLayerWalk::add(HostObject *object) {
    list_add_item_head(&objects_, object);
}

void NoLayerWalk::close_to(std::size_t level) {
    // The objects open at level and below it are done: all their descendants were met.
    while (depth_ >= level && depth_ > 0) {
        const Open done = open_[--depth_];
        if (done.candidate && !done.layered_below)
            add(done.object);
        if (depth_ > 0)
            open_[depth_ - 1].layered_below =
                open_[depth_ - 1].layered_below || done.layered_below || done.layered;
    }
}

void NoLayerWalk::meet(HostObject *object, std::size_t level, bool layered) {
    bool candidate = !layered && ac_object_get_type(object) != EXCLUDED_OBJECT_TYPE;
    count_ += candidate ? 1 : 0;
    if (collect_ == Collect::kCount)
        return;
    // Below a kept object nothing is collected; a kept object counts as a layered one for the
    // objects above it.
    if (kept_level_ != 0 && level <= kept_level_)
        kept_level_ = 0;
    if (kept_level_ == 0 && is_kept_ != nullptr && is_kept_(kept_context_, object))
        kept_level_ = level;
    const bool kept = kept_level_ != 0;
    candidate = candidate && !kept;
    layered = layered || kept;
    if (collect_ == Collect::kAll) {
        if (candidate)
            add(object);
        return;
    }
    if (!complete_)
        return;
    close_to(level);
    if (depth_ == capacity_) {
        const std::size_t larger = capacity_ == 0 ? 64 : capacity_ * 2;
        void *grown = std::realloc(open_, larger * sizeof(Open));
        if (grown == nullptr) {
            complete_ = false;
            return;
        }
        open_ = static_cast<Open *>(grown);
        capacity_ = larger;
    }
    open_[depth_++] = Open{object, candidate, layered, false};
}

void NoLayerWalk::finish(bool saw_all) {
    if (collect_ == Collect::kHideable && complete_)
        close_to(1);
    complete_ = complete_ && saw_all;
    // Without the whole walk, an object may have a descendant in a layer that went unmet.
    if (collect_ == Collect::kHideable && !complete_ && objects_ != nullptr)
        list_free(&objects_);
}

List *NoLayerWalk::take_objects() {
    List *objects = objects_;
    objects_ = nullptr;
    return objects;
}
