// The tests' read-only view of a layer table's insides, which its interface does not offer.
#pragma once

#include "layers/layer_table.h"

class LayerTableInternals {
public:
    // The node indexed under object (whichever layer holds it), or null.
    static const LayerNode *indexed_node(const LayerTable &table, HostObject *object) {
        return table.index.find(object);
    }
    // The object's node when layer holds it, else null.
    static LayerNode *find_node(const LayerTable &table, int layer, HostObject *object) {
        LayerNode *node = table.index.find(object);
        return node != nullptr && node->layer == layer ? node : nullptr;
    }
    // The layer's last node, or null.
    static LayerNode *tail(const LayerTable &table, int layer) { return table.tails[layer]; }
    // The number of nodes indexed.
    static int indexed_count(const LayerTable &table) { return static_cast<int>(table.index.size()); }
};
