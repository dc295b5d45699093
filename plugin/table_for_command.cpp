// Fetching the table for a command: made on first use, and never of a scene that is gone.
#include "plugin/table_for_command.h"

#include "host/host.h"
#include "layers/layer_table.h"
#include "layers/messages.h"

LayerTable *table_for_command() {
    LayerTable *table = get_instance();
    if (table == nullptr) {
        warn("layer : out of memory: the layers could not be set up");
        return nullptr;
    }
    table->forget_replaced_scene();
    return table;
}
