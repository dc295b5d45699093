// The layer table: which objects of the scene belong to which of the ten layers.
//
// One table exists at a time, reached through get_instance(). It holds object handles only and
// owns nothing of the host's; it owns its nodes. The layer actions are member functions too, so
// that everything that walks or changes the lists lives behind one class.
#pragma once

#include "host/host.h"

constexpr int LAYER_COUNT = 10;

// Objects of this type are left alone: never shown, hidden, selected or marked.
constexpr int EXCLUDED_OBJECT_TYPE = 999;

// True when the object is in the scene and not of the excluded type (asked only if it exists).
bool is_live(HostObject *object);

// One membership entry. Owned by the table.
struct LayerNode {
    LayerNode *prev = nullptr;
    LayerNode *next = nullptr;
    HostObject *object = nullptr;
};

class LayerTable {
public:
    LayerTable();
    ~LayerTable();
    LayerTable(const LayerTable &) = delete;
    LayerTable &operator=(const LayerTable &) = delete;

    // Membership. Layers are trusted to be in 0..LAYER_COUNT-1 here.
    LayerNode *head(int layer) const { return heads[layer]; }
    LayerNode *tail(int layer) const { return tails[layer]; }
    LayerNode *find_node(int layer, HostObject *object) const;
    void remove_node(int layer, LayerNode *node);
    void assign(int layer, HostObject *object);
    int member_count(int layer) const;
    void purge_dead();

    // The use-data switch and the marker kept in each member's data text.
    void set_use_data(int flag);
    bool use_data() const { return use_data_; }
    void write_marker(HostObject *object, int layer) const;
    int read_marker(HostObject *object) const;

    // The actions the dialog asks for.
    void move_selection_to_layer(int layer);
    void set_layer_visibility(int layer, bool show);
    void select_layer(int layer, bool select);
    void write_all_markers();
    void rebuild_from_scene(HostObject *root);

private:
    // Removes from the layer every node whose object is no longer live, and calls visit for
    // each live member, in order from the head. The node visited may not be removed by visit.
    template <typename Visit>
    void walk_live(int layer, Visit visit);

    LayerNode *heads[LAYER_COUNT];
    LayerNode *tails[LAYER_COUNT];
    bool use_data_ = false;
};

template <typename Visit>
void LayerTable::walk_live(int layer, Visit visit) {
    for (LayerNode *node = heads[layer]; node != nullptr;) {
        LayerNode *next = node->next;
        if (is_live(node->object))
            visit(node->object);
        else
            remove_node(layer, node);
        node = next;
    }
}

// The table, created on first use; null only when it could not be allocated (the next call
// tries again). Owned by this module: release it with destroy_instance.
LayerTable *get_instance();

// Destroys the table get_instance() handed out; the next get_instance() builds a fresh one.
void destroy_instance(LayerTable *table);
