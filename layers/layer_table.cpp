// The layer table: ten doubly linked lists of members, and the process-wide instance.
#include "layers/layer_table.h"

#include <cstdio>
#include <new>

#include "layers/layer_walks.h"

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

LayerTable *existing_instance() {
    return instance;
}

void destroy_instance(LayerTable *table) {
    if (table == nullptr)
        return;
    if (table == instance)
        instance = nullptr;
    delete table;
}

LayerTable::LayerTable() : heads{}, tails{}, member_counts{}, index(pool) {
    std::printf("Creating layer object\n");
}

LayerTable::~LayerTable() {
    std::printf("Deleting layer object\n");
    // The nodes go with the pool's blocks.
}

LayerNode *LayerTable::find_node(int layer, HostObject *object) const {
    LayerNode *node = index.find(object);
    if (node == nullptr || node->layer != layer)
        return nullptr;
    return node;
}

int LayerTable::total_members() const {
    int total = 0;
    for (int count : member_counts)
        total += count;
    return total;
}

void LayerTable::append(int layer, LayerNode *node) {
    node->layer = layer;
    node->next = nullptr;
    node->prev = tails[layer];
    if (tails[layer] == nullptr)
        heads[layer] = node;
    else
        tails[layer]->next = node;
    tails[layer] = node;
    ++member_counts[layer];
}

void LayerTable::unlink(LayerNode *node) {
    const int layer = node->layer;
    if (node->prev != nullptr)
        node->prev->next = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    if (heads[layer] == node)
        heads[layer] = node->next;
    if (tails[layer] == node)
        tails[layer] = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
    --member_counts[layer];
}

void LayerTable::remove_node(int layer, LayerNode *node) {
    if (node == nullptr || node->layer != layer || index.find(node->object) != node)
        return;
    index.erase(node->object);
    unlink(node);
    pool.release(node);
}

void LayerTable::forget_members() {
    index.clear();
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (LayerNode *node = heads[layer]; node != nullptr;) {
            LayerNode *next = node->next;
            pool.release(node);
            node = next;
        }
        heads[layer] = nullptr;
        tails[layer] = nullptr;
        member_counts[layer] = 0;
    }
}

bool LayerTable::assign(int layer, HostObject *object) {
    if (!set_membership(layer, object))
        return false;
    return !use_data_ || write_marker(object, layer);
}

int LayerTable::layer_of(const HostObject *object) const {
    const LayerNode *node = index.find(object);
    return node == nullptr ? -1 : node->layer;
}

int LayerTable::membership_of(HostObject *object) const {
    const LayerNode *node = index.find(object);
    return node != nullptr && is_member(node) ? node->layer : -1;
}

bool LayerTable::set_membership(int layer, HostObject *object) {
    LayerNode *node = index.find(object);
    if (layer < 0) {
        if (node != nullptr)
            remove_node(node->layer, node);
        return true;
    }
    if (node == nullptr) {
        // Both allocations come before any change, so that running out of memory leaves the
        // membership exactly as it was (a grown index holds the same entries).
        if (!index.make_room_for_one())
            return false;
        node = pool.allocate(layer);
        if (node == nullptr)
            return false;
        node->object = object;
        index.insert(node);
        append(layer, node);
    } else if (node->layer != layer) {
        // A member has one node whichever layer holds it: moving relinks it at the new tail,
        // which needs no memory and so cannot fail half-way.
        unlink(node);
        append(layer, node);
    }
    return true;
}

bool LayerTable::is_member(const LayerNode *node) const {
    if (!is_live(node->object))
        return false;
    return !markers_prove_membership() || read_marker(node->object) == node->layer;
}

void LayerTable::purge_dead() {
    // The ten layers are walked side by side, a member of each in turn. A table made from a scene
    // holds each layer's members in the scene's order, so side by side the walk asks the host
    // about objects in the scene's order: what the host reads for one (its state, in a host that
    // keeps them together) is often what it reads for the next. Layer after layer, every pass
    // would read all of it again, and in a scene of a million objects it is no longer cached by
    // the next pass.
    //
    // The dead are removed a few behind the walk: each one's index slot is asked for as soon as
    // the walk finds it, so that the reads into the index, which land anywhere in it, overlap
    // instead of coming one after another. Removing a node behind the walk leaves the nodes
    // ahead of it as they are, in its layer and in the others.
    LateQueue<LayerNode *, 8> doomed;
    const auto remove = [this](LayerNode *node) { remove_node(node->layer, node); };
    walk_side_by_side([this](const LayerNode *node) { return is_member(node); }, [](HostObject *, int) {},
                      [this, &doomed, &remove](LayerNode *node) {
                          index.prefetch(node->object);
                          doomed.push(node, remove);
                      });
    doomed.drain(remove);
}
