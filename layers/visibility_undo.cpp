// Showing and hiding a layer as one undoable step.
#include "layers/visibility_undo.h"

#include <cstdlib>

LayerVisibilityUndoable::LayerVisibilityUndoable(List *objects_to_change, bool show_them)
    : objects(list_clone(objects_to_change)), snapshot(show_them ? nullptr : ac_selection_get_snapshot()),
      show(show_them) {}

LayerVisibilityUndoable::~LayerVisibilityUndoable() {
    // The host has no release function for snapshots: they are single malloc blocks.
    std::free(snapshot);
    list_free(&objects);
}

void LayerVisibilityUndoable::execute() {
    for (List *item = objects; item != nullptr; item = item->next) {
        auto *object = static_cast<HostObject *>(item->data);
        object_set_visible(object, show ? 1 : 0);
        if (!show)
            ac_unselect_object(object);
    }
    redraw_all();
    display_status();
}

void LayerVisibilityUndoable::undo() {
    // Every object gets the opposite visibility: the record keeps no per-object state.
    for (List *item = objects; item != nullptr; item = item->next)
        object_set_visible(static_cast<HostObject *>(item->data), show ? 0 : 1);
    if (snapshot != nullptr)
        ac_selection_restore_from_snapshot(snapshot);
    redraw_all();
    display_status();
}
