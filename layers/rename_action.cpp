// Naming a layer: a line in the root object's data text.
#include <cstdlib>
#include <new>

#include "layers/layer_names.h"
#include "layers/layer_table.h"
#include "layers/rename_undo.h"

void LayerTable::rename_layer(int layer, const char *typed_name) {
    if (layer < 0 || layer >= LAYER_COUNT)
        return;
    char *name = clean_layer_name(typed_name);
    if (name == nullptr) {
        windows_message_dialog("layer : out of memory: the layer was not renamed");
        return;
    }
    HostObject *root = ac_get_world();
    const char *text = ac_object_get_data(root);
    bool changed = false;
    char *renamed = with_layer_name(text, layer, name, &changed);
    std::free(name);
    if (renamed == nullptr) {
        windows_message_dialog("layer : out of memory: the layer was not renamed");
        return;
    }
    // The same name again changes nothing: no step.
    if (!changed) {
        std::free(renamed);
        return;
    }
    auto *record = new (std::nothrow) LayerRenameUndoable(root, text, renamed);
    std::free(renamed);
    if (record == nullptr || !record->ready()) {
        delete record;
        windows_message_dialog("layer : out of memory: the layer was not renamed");
        return;
    }
    // The host performs the record at once and owns it from here on.
    add_undoable("Rename layer", record);
}
