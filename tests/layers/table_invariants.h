// What must hold of a layer table between any two of its operations, as one check that test
// programs share.
#pragma once

#include <string>

class LayerTable;

// Empty when every invariant holds; otherwise a description of the first one broken:
// - each layer is a list linked both ways from its head to its tail, head and tail null together;
// - every node of a layer says it is in that layer;
// - an object is in at most one layer, with one node;
// - each layer's member count is its number of nodes;
// - the index finds every member's own node, and holds no other entry.
std::string check_table_invariants(const LayerTable &table);
