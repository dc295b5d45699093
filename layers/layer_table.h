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
// Nor may anything cost more than the scene once over, whatever host it runs in: the table
// learns which members are still in the scene from one walk of it (take_census), never from a
// host question per member (see scene_scan.h).
#pragma once

#include <cstdint>

#include "host/host.h"
#include "layers/layer_marker.h"
#include "layers/layer_node.h"
#include "layers/node_pool.h"
#include "layers/object_index.h"

// Objects of this type are left alone: never shown, hidden, selected or marked.
constexpr int EXCLUDED_OBJECT_TYPE = 999;

// Whether an object is of the excluded type, asked of the host once, and only when first needed.
class ExcludedType {
public:
    explicit ExcludedType(HostObject *object) : object_(object) {}
    bool operator()() {
        if (type_ == kNotAsked)
            type_ = ac_object_get_type(object_);
        return type_ == EXCLUDED_OBJECT_TYPE;
    }

private:
    static constexpr int kNotAsked = -1;
    HostObject *object_;
    int type_ = kNotAsked;
};

// What the plug-in last left a layer's members as: shown, hidden, or not set. The host has no way
// to tell an object's visibility, so the plug-in keeps this itself.
enum class LayerSwitch : unsigned char { kUnset, kShown, kHidden };

// The switches: one for each layer, and one for the objects in no layer (no_layer.h).
constexpr int kNoLayer = LAYER_COUNT;
constexpr int kSwitchCount = LAYER_COUNT + 1;

// The isolation's layer when the last isolate was of the selection's layers.
constexpr int kSelectionIsolated = LAYER_COUNT;

// The isolation in force: the layer isolated last (kSelectionIsolated: the selection's layers;
// -1: none), every switch from before the first isolate of the chain that led to it (isolating
// again while isolated keeps that view to go back to), and what the isolation showed and hid.
struct Isolation {
    int layer = -1;
    LayerSwitch switches_before[kSwitchCount] = {};
    bool showed[kSwitchCount] = {};
    bool hid[kSwitchCount] = {};
};

// Every switch, and the isolation: what a step that shows or hides layers changes, and what its
// undo gives back.
struct SwitchState {
    LayerSwitch switches[kSwitchCount] = {};
    Isolation isolation;
};

class NoLayerWalk;

class LayerTable {
public:
    LayerTable();
    ~LayerTable();
    LayerTable(const LayerTable &) = delete;
    LayerTable &operator=(const LayerTable &) = delete;

    // Membership. Layers are trusted to be in 0..LAYER_COUNT-1 here. All in constant time but
    // purge_dead and forget_members, which are linear in the number of members.
    LayerNode *head(int layer) const { return heads[layer]; }
    // Unlinks the node and returns it to the pool. Ignores a null node, a node the table does not
    // hold, and a layer other than the node's (unlinking under the wrong head would break both).
    void remove_node(int layer, LayerNode *node);
    // Makes object (one in the scene) a member of layer, appended at its tail unless it is there
    // already; then writes the marker when the use-data switch is on. Returns false when memory ran out: the
    // membership is then as it was, or the object was moved but its marker not written.
    bool assign(int layer, HostObject *object);
    // The membership part of assign: no marker is written. Layer -1 takes the object out of every
    // layer. Returns false when memory ran out (the membership is then as it was).
    bool set_membership(int layer, HostObject *object);
    // The layer whose list holds the object (whether or not it is a member any more), or -1.
    int layer_of(const HostObject *object) const;
    // The layer a selected object is a member of, or -1. The host handed the object out just now,
    // so it is in the scene: only its type and, while markers prove membership, its marker are
    // asked.
    int membership_of_selected(HostObject *object) const;
    // Calls visit(object, layer) for each object of objects (a host list of objects the host
    // handed out just now, such as the selection), in list order, with the layer it is a member
    // of as membership_of_selected tells (-1: none). The objects lie anywhere in the index: each
    // look-up is asked for a few objects ahead, so that the cache misses overlap.
    template <typename Visit> void for_each_membership(List *objects, Visit visit) const;
    // Starts loading where a look-up of object begins, without waiting for it: a walk over objects
    // scattered over memory asks a few ahead, so that the look-ups' cache misses overlap.
    void prefetch_lookup(const HostObject *object) const { index.prefetch(object); }
    int member_count(int layer) const { return member_counts[layer]; }
    int total_members() const;
    // How many objects of the scene are in no layer (excluded ones left out), as of the last walk
    // of the whole scene, kept up to date by the moves since.
    int no_layer_count() const { return no_layer_count_; }
    // A step moved an object of a type not excluded from layer before to layer after (-1: no
    // layer): the count of the objects in no layer follows. (The caller asks the object's type,
    // once, only when changes_outside says it matters.)
    void count_outside(int before, int after);
    static bool changes_outside(int before, int after) { return (before < 0) != (after < 0); }
    // Removes every node whose object is not a member any more (see take_census).
    void purge_dead();
    // Empties every layer; the switch stays as it is. Needs no memory.
    void forget_members();

    // The use-data switch and the marker kept in each member's data text.
    void set_use_data(int flag);
    bool use_data() const { return use_data_; }
    // True while a member is one only if its data text carries its layer's marker: the switch is
    // on and every member's marker has been written since it was turned on.
    bool markers_prove_membership() const { return use_data_ && !marking_pending_; }
    // Records layer in the data text of an object the caller knows to be in the scene (one the
    // host handed out just now, or met in a walk of it); false only when memory for the new text
    // ran out (the text is then as it was). An object of the excluded type is left alone. Asks
    // only its type, never whether it exists.
    bool write_marker_in_scene(HostObject *object, int layer) const;
    // write_marker_in_scene's second half: records layer in text, the object's data text as the host
    // handed it out just now (null: it has none), and says what that did to the text.
    static MarkerChange record_marker(HostObject *object, char *text, int layer);
    // The layer the object's data text records, or -1 (see parse_marker).
    int read_marker(HostObject *object) const { return parse_marker(ac_object_get_data(object)); }

    // The scene the members belong to, as far as the host lets the plug-in tell: a table whose
    // world is not the host's world any more belongs to a scene that was replaced, and so, when
    // gone_members_tell, does one whose members are all gone. Its switches and isolation go; with
    // the use-data switch off, its handles may name objects of the new scene, so it forgets its
    // members too (with the switch on the markers guard them). Returns true when the scene was
    // replaced. Asks the host nothing about any member: a walk of the scene, to the first member
    // it meets, answers.
    bool forget_replaced_scene(bool gone_members_tell = true);

    // The switches, and the isolation a second isolate of the same layer undoes. They belong to
    // the table and its scene: a new table, or one whose scene was replaced, starts with every
    // switch unset and no isolation.
    LayerSwitch layer_switch(int layer) const { return switch_state_.switches[layer]; }
    const Isolation &isolation() const { return switch_state_.isolation; }
    const SwitchState &switch_state() const { return switch_state_; }
    void set_switch_state(const SwitchState &state) { switch_state_ = state; }
    // A number of its own for each table, and for a table whose scene was replaced: an undo step
    // gives switches back only to the table, and the scene, it was made in.
    std::uint32_t generation() const { return generation_; }

    // The actions the dialog asks for.
    void move_selection_to_layer(int layer);
    void set_layer_visibility(int layer, bool show);
    // Shows the layer's members and hides every other layer's, as one step; the same again on the
    // isolated layer gives the other layers back their switches from before.
    void isolate_layer(int layer);
    void show_all_layers();
    // Every layer's members, each layer as a new host list (last member first), after one census
    // of the scene; the caller frees them with list_free.
    void collect_members(List *(&members)[LAYER_COUNT]);
    // The same, and at kNoLayer the objects in no layer, from the same walk: all of them, or
    // (hideable_only) those that may be hidden, leaving out the objects of selection (a host list,
    // may be null) and all below them. False when memory ran out for part of it.
    bool collect_switch_members(List *(&members)[kSwitchCount], bool hideable_only,
                                List *selection = nullptr);

    // The objects in no layer: shown, hidden (never one with a descendant in a layer), selected or
    // deselected, as a layer's members are: "Show objects in no layer", "Hide objects in no layer",
    // "change selection".
    void set_no_layer_visibility(bool show);
    void select_no_layer(bool select);
    // Shows every layer that holds a selected object and hides every other layer with members, as
    // one step; the same again gives the other layers back their switches from before.
    void isolate_selection();
    void select_layer(int layer, bool select);
    void write_all_markers();
    // Rebuilds the layers from the markers below root. With the switch on the markers are the
    // membership, so the layers are emptied first; with it off, members without a marker stay.
    void rebuild_from_scene(HostObject *root);
    // purge_dead, then rebuild_from_scene on the world, in one walk of the scene.
    void refresh_from_scene();
    // How many objects (of a type not excluded) carried a layer's marker at the last rebuild or
    // refresh.
    int markers_read() const { return markers_read_; }

    // The use-data switch as the user left it: once the user turned it off, markers read in the
    // scene do not turn it on again, until the scene is replaced or the layers are cleared.
    bool user_turned_off() const { return user_turned_off_; }
    void set_user_turned_off(bool off) { user_turned_off_ = off; }

private:
    friend class LayerTableInternals;  // tests' read-only view of the index

    // Layer masks: bit i stands for layer i.
    static constexpr unsigned kAllLayers = (1U << LAYER_COUNT) - 1;

    // Learns from one walk of the scene (scene_scan.h) which nodes of the layers in the mask are
    // members: their object is in the scene, not of the excluded type and, while markers prove
    // membership, carries its layer's marker. Every node of those layers that is not is removed,
    // but, when drop_dead is false, one whose object is merely gone (or excluded) stays, counted
    // as ever. Asks the host about no member it does not meet: the type of each member of the
    // mask's layers it meets, and its data text while markers prove membership. Afterwards every
    // node of the mask's layers stamped with the census's number is a member. When memory ran out
    // for the walk, the nodes it did not meet stay unstamped and unasked (the user is told): the
    // walks over members (walk_members, walk_side_by_side, member_list) pass them by. Returns
    // false then.
    // no_layer (may be null) meets every object of the walk, to count or collect the objects in
    // no layer; the count is kept whenever the walk met the whole scene.
    bool take_census(unsigned layers, bool drop_dead, NoLayerWalk *no_layer = nullptr);
    // False when the scene holds none of the members, as far as can be told: walks the scene
    // until it meets one.
    bool any_member_in_scene() const;
    // What a census does with a node it did not meet (see take_census).
    void sweep(LayerNode *node, bool checked, bool saw_all, bool drop_dead);
    // A generation number never given before.
    static std::uint32_t new_generation();
    // The census number to stamp met nodes with: 1 to 255, never 0 (a node's "not met").
    std::uint8_t next_census();

    // The walks, defined in layer_walks.h.
    // Calls visit(object) for each member of the layer, in order from the head, after a census
    // that removed the nodes that are not members. visit may remove nothing.
    template <typename Visit> void walk_members(int layer, Visit visit);
    // Walks the ten layers side by side, a member of each in turn (see purge_dead for why), after
    // a census of every layer: calls member(object, layer) for each member. member may remove
    // nothing. Returns what the census did.
    template <typename Member> bool walk_side_by_side(Member member);
    // One object to make a member of a layer.
    struct Assignment {
        HostObject *object = nullptr;
        int layer = 0;
    };
    // The members of a layer as a new host list (last member first), taken after a census; the
    // caller frees it with list_free.
    List *member_list(int layer) const;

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
    std::uint8_t census_ = 0;  // the last census's number
    int no_layer_count_ = 0;
    int markers_read_ = 0;
    bool user_turned_off_ = false;
    SwitchState switch_state_;
    std::uint32_t generation_;
};

template <typename Visit> void LayerTable::for_each_membership(List *objects, Visit visit) const {
    constexpr int kAhead = 8;
    List *ahead = objects;
    for (int count = 0; count < kAhead && ahead != nullptr; ++count, ahead = ahead->next)
        index.prefetch(static_cast<const HostObject *>(ahead->data));
    for (List *item = objects; item != nullptr; item = item->next) {
        if (ahead != nullptr) {
            index.prefetch(static_cast<const HostObject *>(ahead->data));
            ahead = ahead->next;
        }
        auto *object = static_cast<HostObject *>(item->data);
        visit(object, membership_of_selected(object));
    }
}

// The table, created on first use; null only when it could not be allocated (the next call
// tries again). Owned by this module: release it with destroy_instance.
LayerTable *get_instance();

// The table if one exists, else null; never creates one.
LayerTable *existing_instance();

// Gives the table of the moment the switch state, if it is still the table (and the scene) of
// generation: what an undo record does with the switches it keeps.
void restore_switches(std::uint32_t generation, const SwitchState &state);

// Destroys the table get_instance() handed out; the next get_instance() builds a fresh one.
void destroy_instance(LayerTable *table);
