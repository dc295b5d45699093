// The layer table: ten doubly linked lists of members, and the process-wide instance.
#include "layers/layer_table.h"

#include <cstdio>
#include <new>

namespace {

// The one table of the process. Null while none exists.
LayerTable *instance = nullptr;

}  // namespace

bool is_live(HostObject *object) {
    return object_exists(object) != 0 && ac_object_get_type(object) != EXCLUDED_OBJECT_TYPE;
}

LayerTable *get_instance() {
    if (instance != nullptr)
        return instance;
    // A failed allocation is not remembered: the next command simply tries again.
    instance = new (std::nothrow) LayerTable();
    return instance;
}

void destroy_instance(LayerTable *table) {
    if (table == nullptr)
        return;
    if (table == instance)
        instance = nullptr;
    delete table;
}

LayerTable::LayerTable() : heads{}, tails{} {
    std::printf("Creating layer object\n");
}

LayerTable::~LayerTable() {
    std::printf("Deleting layer object\n");
    if (instance == this)
        instance = nullptr;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (LayerNode *node = heads[layer]; node != nullptr;) {
            LayerNode *next = node->next;
            delete node;
            node = next;
        }
        heads[layer] = nullptr;
        tails[layer] = nullptr;
    }
}

LayerNode *LayerTable::find_node(int layer, HostObject *object) const {
    for (LayerNode *node = heads[layer]; node != nullptr; node = node->next) {
        if (node->object == object)
            return node;
    }
    return nullptr;
}

void LayerTable::remove_node(int layer, LayerNode *node) {
    if (node == nullptr)
        return;
    if (node->prev != nullptr)
        node->prev->next = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    if (heads[layer] == node)
        heads[layer] = node->next;
    if (tails[layer] == node)
        tails[layer] = node->prev;
    delete node;
}

void LayerTable::assign(int layer, HostObject *object) {
    int current = -1;
    LayerNode *found = nullptr;
    for (int i = 0; i < LAYER_COUNT && found == nullptr; ++i) {
        found = find_node(i, object);
        current = i;
    }

    if (found == nullptr || current != layer) {
        // Allocate before unlinking anything, so that a failed allocation leaves the
        // membership exactly as it was.
        auto *node = new (std::nothrow) LayerNode();
        if (node == nullptr)
            return;
        node->object = object;
        if (found != nullptr)
            remove_node(current, found);
        if (heads[layer] == nullptr) {
            heads[layer] = node;
        } else {
            tails[layer]->next = node;
            node->prev = tails[layer];
        }
        tails[layer] = node;
    }

    if (use_data_)
        write_marker(object, layer);
}

int LayerTable::member_count(int layer) const {
    int count = 0;
    for (const LayerNode *node = heads[layer]; node != nullptr; node = node->next)
        ++count;
    return count;
}

void LayerTable::purge_dead() {
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        walk_live(layer, [](HostObject *) {});
}
