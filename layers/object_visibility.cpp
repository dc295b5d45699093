// Showing, hiding and unselecting lists of objects.
#include "layers/object_visibility.h"

void show_objects(List *objects, bool show, bool keep_selection) {
    // An empty list, null, does nothing; each item's data is taken as a host object and handled in
    // turn.
    for (List *item = objects; item != nullptr; item = item->next) {
        auto *object = static_cast<HostObject *>(item->data);
        object_set_visible(object, show ? 1 : 0);
        // Showing never changes the selection, whatever keep_selection says.
        if (!show && !keep_selection)
            ac_unselect_object(object);
    }
}

void unselect_objects(List *objects) {
    for (List *item = objects; item != nullptr; item = item->next)
        ac_unselect_object(static_cast<HostObject *>(item->data));
}
