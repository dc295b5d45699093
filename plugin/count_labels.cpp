// The count labels, .layer.frm<i>.txtobjs<i>, set through the host's interpreter.
#include "plugin/count_labels.h"

#include "host/host.h"
#include "layers/layer_table.h"

void update_counts(const LayerTable &table) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        tcl_command(".layer.frm%d.txtobjs%d configure -text %d", layer, layer, table.member_count(layer));
}
