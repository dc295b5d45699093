/*
 * Walks each layer's list of the table from head to tail and checks its links, layer tags, object
 * uniqueness, index lookups and member count, returning a description of the first broken rule or
 * an empty string when all hold. One node counter runs across every layer's walk and is bounded by
 * the index size plus one, so a cycle ends the check instead of hanging it. A last comparison of
 * that counter with the index size catches index entries that no list reaches.
 */
#include "tests/layers/table_invariants.h"

#include <sstream>
#include <unordered_map>

#include "layers/layer_table.h"
#include "tests/layers/table_internals.h"

namespace {

// "layer N: " and the parts, as one description.
template <typename... Parts> std::string broken(int layer, const Parts &...parts) {
    // The fold expression streams each part in order, so broken(3, "node ", 2, " says it is in
    // layer ", 5) reads "layer 3: node 2 says it is in layer 5".
    std::ostringstream text;
    text << "layer " << layer << ": ";
    (text << ... << parts);
    return text.str();
}

}  // namespace

std::string check_table_invariants(const LayerTable &table) {
    // Object -> the layer it was first met in.
    std::unordered_map<const HostObject *, int> layer_of;
    long total_nodes = 0;
    // Bounds the walks, so that a cycle in a list fails the check instead of hanging it.
    const long node_limit = static_cast<long>(LayerTableInternals::indexed_count(table)) + 1;

    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        const LayerNode *head = table.head(layer);
        const LayerNode *tail = LayerTableInternals::tail(table, layer);
        // An empty layer must have both ends null, and a non-empty one both set.
        if ((head == nullptr) != (tail == nullptr))
            return broken(layer, "head and tail are not null together");
        if (head != nullptr && head->prev != nullptr)
            return broken(layer, "the head has a predecessor");

        const LayerNode *previous = nullptr;
        int count = 0;
        for (const LayerNode *node = head; node != nullptr; node = node->next) {
            if (++total_nodes > node_limit)
                return broken(layer, "more nodes in the lists than entries in the index, or a cycle");
            if (node->prev != previous)
                return broken(layer, "node ", count, " does not link back to its predecessor");
            if (node->layer != layer)
                return broken(layer, "node ", count, " says it is in layer ", node->layer);
            // emplace keeps the existing entry when the object was already met, so seen->second
            // names the layer where it appeared first.
            const auto [seen, first_time] = layer_of.emplace(node->object, layer);
            if (!first_time)
                return broken(layer, "object ", node->object, " already has a node in layer ", seen->second);
            if (LayerTableInternals::indexed_node(table, node->object) != node)
                return broken(layer, "the index does not lead to the node of object ", node->object);
            previous = node;
            ++count;
        }
        if (previous != tail)
            return broken(layer, "the tail is not the last node");
        if (count != table.member_count(layer))
            return broken(layer, "member_count is ", table.member_count(layer), " for ", count, " nodes");
    }
    // Every list node was already found in the index, so a larger index holds entries no list
    // reaches.
    if (total_nodes != LayerTableInternals::indexed_count(table)) {
        std::ostringstream text;
        text << "the index holds " << LayerTableInternals::indexed_count(table) << " entries for "
             << total_nodes << " nodes";
        return text.str();
    }
    return {};
}
