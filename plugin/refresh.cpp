// The refresh: the layers made again from the markers in the scene.
#include "plugin/refresh.h"

#include "host/host.h"
#include "layers/layer_table.h"
#include "plugin/count_labels.h"
#include "plugin/dialog_state.h"
#include "plugin/table_for_command.h"

void refresh_layers() {
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    // Made from the markers alone, the layers need no purge first.
    if (!table->markers_prove_membership())
        table->purge_dead();
    table->rebuild_from_scene(ac_get_world());
    update_counts(*table);
    // A refresh is when a loaded scene's names reach the dialog.
    publish_names();
}
