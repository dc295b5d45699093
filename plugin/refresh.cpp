// The refresh: the layers made again from the markers in the scene.
#include "plugin/refresh.h"

#include "host/host.h"
#include "layers/layer_table.h"
#include "plugin/count_labels.h"
#include "plugin/dialog_updates.h"
#include "plugin/table_for_command.h"

void refresh_layers() {
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    table->refresh_from_scene();
    update_counts(*table);
    // A refresh is when a loaded scene's names, locks and states reach the dialog.
    root_text_read();
}
