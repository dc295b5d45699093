// Naming a layer: a line in the root object's data text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "layers/layer_events.h"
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
    // The line the name becomes, "//layername3 Wings"; none for an empty name, which removes it.
    char *new_line = nullptr;
    const std::size_t name_length = std::strlen(name);
    const std::size_t new_length = name[0] != '\0' ? LAYER_NAME_PREFIX_LENGTH + 2 + name_length : 0;
    if (renamed != nullptr && changed && name[0] != '\0') {
        new_line = static_cast<char *>(std::malloc(new_length + 1));
        if (new_line != nullptr) {
            std::memcpy(new_line, LAYER_NAME_PREFIX, LAYER_NAME_PREFIX_LENGTH);
            new_line[LAYER_NAME_PREFIX_LENGTH] = static_cast<char>('0' + layer);
            new_line[LAYER_NAME_PREFIX_LENGTH + 1] = ' ';
            std::memcpy(new_line + LAYER_NAME_PREFIX_LENGTH + 2, name, name_length + 1);
        }
    }
    const bool out_of_memory = renamed == nullptr || (changed && name[0] != '\0' && new_line == nullptr);
    std::free(renamed);
    std::free(name);
    if (out_of_memory) {
        std::free(new_line);
        windows_message_dialog("layer : out of memory: the layer was not renamed");
        return;
    }
    // The same name again changes nothing: no step.
    if (!changed)
        return;
    const LayerName old_line = find_layer_name_line(text, layer);
    auto *edit = new (std::nothrow) RootLineEdit(root, RootLineKey::name(layer), old_line.text,
                                                 old_line.length, new_line, new_length, text != nullptr);
    std::free(new_line);
    char left[80];
    std::snprintf(left, sizeof left, "layer : the name of layer %d was edited since; left as it is", layer);
    // The host performs the record at once and owns it from here on.
    add_root_line_step("Rename layer", edit, left, "layer : out of memory: the layer was not renamed");
}
