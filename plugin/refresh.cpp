// The refresh: the layers made again from the markers in the scene.
#include "plugin/refresh.h"

#include "host/host.h"
#include "layers/layer_table.h"
#include "plugin/count_labels.h"
#include "plugin/dialog_updates.h"
#include "plugin/table_for_command.h"

void follow_markers(LayerTable &table) {
    // Layers read from markers are kept by markers: the switch turns on as the user turns it on,
    // so that a move made now is written too, unless the user turned it off.
    if (table.markers_read() == 0 || table.use_data() || table.user_turned_off())
        return;
    table.set_use_data(1);
    table.write_all_markers();
}

void refresh_layers() {
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    table->refresh_from_scene();
    follow_markers(*table);
    update_counts(*table);
    // A refresh is when a loaded scene's names, locks and states reach the dialog.
    root_text_read();
}
