// Locked layers: locking and unlocking, and taking their members out of the selection.
#include <cstdio>
#include <cstring>
#include <new>

#include "layers/layer_names.h"
#include "layers/layer_table.h"
#include "layers/lock_undo.h"

void LayerTable::lock_layer(int layer, bool lock) {
    if (layer < 0 || layer >= LAYER_COUNT)
        return;
    HostObject *root = ac_get_world();
    const char *text = ac_object_get_data(root);
    // The state the layer has already: nothing, no step.
    if (layer_locked(text, layer) == lock)
        return;
    char lock_line[LAYER_LOCK_LINE_LENGTH];
    make_lock_line(layer, lock_line);
    const LayerName old_line = find_root_line(text, RootLineKey::lock(layer));
    auto *edit = new (std::nothrow)
        RootLineEdit(root, RootLineKey::lock(layer), old_line.text, old_line.length,
                     lock ? lock_line : nullptr, lock ? sizeof lock_line : 0, text != nullptr);
    auto *record = edit != nullptr ? new (std::nothrow) LayerLockUndoable(edit, layer, lock, *this) : nullptr;
    if (record == nullptr || !record->ready()) {
        if (record == nullptr)
            delete edit;
        delete record;
        windows_message_dialog("layer : out of memory: the layer's lock was not changed");
        return;
    }
    // The host performs the record at once and owns it from here on.
    add_undoable(lock ? "Lock layer" : "Unlock layer", record);
}

int LayerTable::unselect_members(const bool (&layers)[LAYER_COUNT]) {
    // The selection is the host's, so its objects are in the scene: nothing is asked about them
    // but what membership_of_selected asks. The list is a copy: unselecting leaves it as it is.
    List *selection = ac_selection_get_objects();
    int unselected = 0;
    for_each_membership(selection, [&layers, &unselected](HostObject *object, int layer) {
        if (layer >= 0 && layers[layer]) {
            ac_unselect_object(object);
            ++unselected;
        }
    });
    list_free(&selection);
    return unselected;
}
