// The layer table: which objects of the scene belong to which of the ten layers.
//
// One table exists at a time, reached through get_instance(). It holds object handles only and
// owns nothing of the host's; it owns its nodes. The layer actions are member functions too, so
// that everything that walks or changes the lists lives behind one class.
//
// Scenes of a million objects are ordinary, so nothing here may cost more than constant time
// per member: an index from object to node answers "which layer holds this object", each layer
// keeps its member count, and nodes come from a pool of blocks.
#pragma once

#include "host/host.h"
#include "layers/late_queue.h"
#include "layers/layer_node.h"
#include "layers/node_pool.h"
#include "layers/object_index.h"
#include "layers/prefetch.h"

// Objects of this type are left alone: never shown, hidden, selected or marked.
constexpr int EXCLUDED_OBJECT_TYPE = 999;

// True when the object is in the scene and not of the excluded type (asked only if it exists).
bool is_live(HostObject *object);

class LayerTable {
public:
    LayerTable();
    ~LayerTable();
    LayerTable(const LayerTable &) = delete;
    LayerTable &operator=(const LayerTable &) = delete;

    // Membership. Layers are trusted to be in 0..LAYER_COUNT-1 here. All in constant time but
    // purge_dead, which is linear in the number of members.
    LayerNode *head(int layer) const { return heads[layer]; }
    LayerNode *tail(int layer) const { return tails[layer]; }
    // The object's node when layer holds it, else null.
    LayerNode *find_node(int layer, HostObject *object) const;
    // Unlinks the node and returns it to the pool. Ignores a null node, a node the table does not
    // hold, and a layer other than the node's (unlinking under the wrong head would break both).
    void remove_node(int layer, LayerNode *node);
    // Makes object a member of layer, appended at its tail unless it is there already; then
    // writes the marker when the use-data switch is on. Returns false when memory ran out: the
    // membership is then as it was, or the object was moved but its marker not written.
    bool assign(int layer, HostObject *object);
    int member_count(int layer) const { return member_counts[layer]; }
    void purge_dead();

    // The index, read-only, for checks that it agrees with the lists: the node indexed under
    // object (whichever layer holds it), or null; the number of nodes indexed.
    const LayerNode *indexed_node(HostObject *object) const { return index.find(object); }
    int indexed_count() const { return static_cast<int>(index.size()); }

    // The use-data switch and the marker kept in each member's data text.
    void set_use_data(int flag);
    bool use_data() const { return use_data_; }
    // Records layer in a live object's data text; false only when memory for the new text ran
    // out (the text is then as it was). Objects that are not live are left alone.
    bool write_marker(HostObject *object, int layer) const;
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
    template <typename Visit> void walk_live(int layer, Visit visit);
    // Walks the ten layers side by side, a member of each in turn (see purge_dead for why):
    // calls live(object, layer) for each live member and dead(node) for each other one. dead may
    // remove the node it is given or any node passed before; live may remove nothing.
    template <typename Live, typename Dead> void walk_side_by_side(Live live, Dead dead);
    // The same as walk_live for every layer, side by side: calls visit(object, layer).
    template <typename Visit> void walk_all_live(Visit visit) {
        walk_side_by_side(visit, [this](LayerNode *node) { remove_node(node->layer, node); });
    }

    // One object to make a member of a layer.
    struct Assignment {
        HostObject *object = nullptr;
        int layer = 0;
    };
    // Calls take for every assignment next produces (next fills one in and returns true, or
    // returns false at the end), in order, but a few assignments late: each object's index slot
    // is asked for as soon as next produces it, so that the lookups' cache misses overlap
    // instead of coming one after another.
    template <typename Next, typename Take> void assign_ahead(Next next, Take take);

    // write_marker's second half: records layer in text, the live object's data text as the
    // host handed it out just now (null: it has none).
    bool record_marker(HostObject *object, char *text, int layer) const;

    void append(int layer, LayerNode *node);
    void unlink(LayerNode *node);

    LayerNode *heads[LAYER_COUNT];
    LayerNode *tails[LAYER_COUNT];
    int member_counts[LAYER_COUNT];
    NodePool pool;  // every node of the lists comes from here; declared before the index using it
    ObjectIndex index;
    bool use_data_ = false;
};

template <typename Visit> void LayerTable::walk_live(int layer, Visit visit) {
    for (LayerNode *node = heads[layer]; node != nullptr;) {
        LayerNode *next = node->next;
        // Nodes are mostly in order in memory, but a member moved in from another layer keeps its
        // node where it was: asking for the one after next lets that load overlap this member.
        if (next != nullptr)
            prefetch(next->next);
        if (is_live(node->object))
            visit(node->object);
        else
            remove_node(layer, node);
        node = next;
    }
}

template <typename Live, typename Dead> void LayerTable::walk_side_by_side(Live live, Dead dead) {
    LayerNode *cursors[LAYER_COUNT];
    int walking = 0;  // cursors[0..walking) are the layers with members still ahead
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (heads[layer] != nullptr)
            cursors[walking++] = heads[layer];
    }
    while (walking > 0) {
        for (int at = 0; at < walking;) {
            LayerNode *node = cursors[at];
            LayerNode *next = node->next;
            if (next != nullptr)
                prefetch(next->next);
            if (is_live(node->object))
                live(node->object, node->layer);
            else
                dead(node);
            if (next != nullptr)
                cursors[at++] = next;
            else
                cursors[at] = cursors[--walking];  // this layer is done: the last one takes its place
        }
    }
}

template <typename Next, typename Take> void LayerTable::assign_ahead(Next next, Take take) {
    LateQueue<Assignment, 8> waiting;
    for (Assignment produced; next(produced);) {
        index.prefetch(produced.object);
        waiting.push(produced, take);
    }
    waiting.drain(take);
}

// The table, created on first use; null only when it could not be allocated (the next call
// tries again). Owned by this module: release it with destroy_instance.
LayerTable *get_instance();

// get_instance() for a command or a refresh: when the table cannot be made, the user is told
// that memory ran out, and null is returned (the command then does nothing).
LayerTable *get_instance_for_action();

// Destroys the table get_instance() handed out; the next get_instance() builds a fresh one.
void destroy_instance(LayerTable *table);
