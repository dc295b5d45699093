// The layer table: which objects of the scene belong to which of the ten layers.
//
// One table exists at a time, reached through get_instance(). It holds object handles only and
// owns nothing of the host's; it owns its nodes. The layer actions are member functions too, so
// that everything that walks or changes the lists lives behind one class.
//
// A handle is only an address, and a host reuses the addresses of the objects it frees: once the
// scene is replaced, a member's handle may name an object of the new scene. While the use-data
// switch is on, membership is therefore proven by the object's own data text: a member whose text
// does not carry its layer's marker is not a member, and every walk drops it before it acts.
// With the switch off, a handle is all there is: the layers belong to the open scene.
//
// Scenes of a million objects are ordinary, so nothing here may cost more than constant time
// per member: an index from object to node answers "which layer holds this object", each layer
// keeps its member count, and nodes come from a pool of blocks (layer_walks.h holds the walks).
#pragma once

#include "host/host.h"
#include "layers/layer_node.h"
#include "layers/node_pool.h"
#include "layers/object_index.h"

// Objects of this type are left alone: never shown, hidden, selected or marked.
constexpr int EXCLUDED_OBJECT_TYPE = 999;

// True when the object is in the scene and not of the excluded type (asked only if it exists).
bool is_live(HostObject *object);

// What the plug-in last left a layer's members as: shown, hidden, or not set. The host has no way
// to tell an object's visibility, so the plug-in keeps this itself.
enum class LayerSwitch : unsigned char { kUnset, kShown, kHidden };

// The layer isolated by the last isolate, and every layer's switch from before it; layer -1: none.
struct Isolation {
    int layer = -1;
    LayerSwitch switches_before[LAYER_COUNT] = {};
};

class LayerTable {
public:
    LayerTable();
    ~LayerTable();
    LayerTable(const LayerTable &) = delete;
    LayerTable &operator=(const LayerTable &) = delete;

    // Membership. Layers are trusted to be in 0..LAYER_COUNT-1 here. All in constant time but
    // purge_dead and forget_members, which are linear in the number of members.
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
    // The membership part of assign: no marker is written. Layer -1 takes the object out of every
    // layer. Returns false when memory ran out (the membership is then as it was).
    bool set_membership(int layer, HostObject *object);
    // The layer whose list holds the object (whether or not it is a member any more), or -1.
    int layer_of(const HostObject *object) const;
    // The layer the object is a member of (is_member: asks the host), or -1.
    int membership_of(HostObject *object) const;
    // Starts loading where a look-up of object begins, without waiting for it: a walk over objects
    // scattered over memory asks a few ahead, so that the look-ups' cache misses overlap.
    void prefetch_lookup(const HostObject *object) const { index.prefetch(object); }
    int member_count(int layer) const { return member_counts[layer]; }
    int total_members() const;
    // Removes every node whose object is not a member any more (see is_member).
    void purge_dead();
    // Empties every layer; the switch stays as it is. Needs no memory.
    void forget_members();

    // The use-data switch and the marker kept in each member's data text.
    void set_use_data(int flag);
    bool use_data() const { return use_data_; }
    // True while a member is one only if its data text carries its layer's marker: the switch is
    // on and every member's marker has been written since it was turned on.
    bool markers_prove_membership() const { return use_data_ && !marking_pending_; }
    // True when the node's object is live and, while markers prove membership, carries the
    // marker of the node's layer. Asks the host about the object.
    bool is_member(const LayerNode *node) const;
    // Records layer in a live object's data text; false only when memory for the new text ran
    // out (the text is then as it was). Objects that are not live are left alone.
    bool write_marker(HostObject *object, int layer) const;
    int read_marker(HostObject *object) const;

    // The scene the members belong to, as far as the host lets the plug-in tell: with the switch
    // off, a table whose world is not the host's world any more, or whose members are all gone,
    // belongs to a scene that was replaced; its handles may name objects of the new one, so it
    // forgets them. Returns true when it did. With the switch on the markers guard the members.
    bool forget_replaced_scene();

    // The switches, and the isolation a second isolate of the same layer undoes.
    LayerSwitch layer_switch(int layer) const { return switches_[layer]; }
    void set_layer_switch(int layer, LayerSwitch state) { switches_[layer] = state; }
    const Isolation &isolation() const { return isolation_; }
    void set_isolation(const Isolation &isolation) { isolation_ = isolation; }

    // The actions the dialog asks for.
    void move_selection_to_layer(int layer);
    void set_layer_visibility(int layer, bool show);
    // Shows the layer's members and hides every other layer's, as one step; the same again on the
    // isolated layer gives the other layers back their switches from before.
    void isolate_layer(int layer);
    void show_all_layers();
    // Names the layer in the root object's data text, as one step; an empty name removes it.
    void rename_layer(int layer, const char *typed_name);
    void select_layer(int layer, bool select);
    void write_all_markers();
    // Rebuilds the layers from the markers below root. With the switch on the markers are the
    // membership, so the layers are emptied first; with it off, members without a marker stay.
    void rebuild_from_scene(HostObject *root);

private:
    friend class LayerTableInternals;  // tests' read-only view of the index

    // The walks, defined in layer_walks.h.
    // Removes from the layer every node that is not a member (is_member), and calls visit for each
    // member, in order from the head. The node visited may not be removed by visit.
    template <typename Visit> void walk_members(int layer, Visit visit);
    // Walks the ten layers side by side, a member of each in turn (see purge_dead for why):
    // calls member(object, layer) for each member and other(node) for each other node, where a
    // node counts as a member when is_member_now(node) says so. other may remove the node it is
    // given or any node passed before; member may remove nothing.
    template <typename IsMember, typename Member, typename Other>
    void walk_side_by_side(IsMember is_member_now, Member member, Other other);
    // One object to make a member of a layer.
    struct Assignment {
        HostObject *object = nullptr;
        int layer = 0;
    };
    // Calls take for every assignment next produces (next fills one in and returns true, or
    // returns false at the end), in order, but a few assignments late, so that the index lookups'
    // cache misses overlap instead of coming one after another.
    template <typename Next, typename Take> void assign_ahead(Next next, Take take);
    // The members of a layer as a new host list (last member first), the nodes that are not
    // members dropped; the caller frees it with list_free.
    List *member_list(int layer);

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
    // The switch was turned on and not every member's marker has been written since.
    bool marking_pending_ = false;
    // The world of the scene the members were put in; null until the first check.
    HostObject *world_ = nullptr;
    LayerSwitch switches_[LAYER_COUNT] = {};
    Isolation isolation_;
};

// The table, created on first use; null only when it could not be allocated (the next call
// tries again). Owned by this module: release it with destroy_instance.
LayerTable *get_instance();

// The table if one exists, else null; never creates one.
LayerTable *existing_instance();

// Destroys the table get_instance() handed out; the next get_instance() builds a fresh one.
void destroy_instance(LayerTable *table);
