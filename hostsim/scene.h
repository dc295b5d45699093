// hostsim's in-memory scene: objects with ids, the tree, visibility, data texts, the selection
// and the select mode. Knows nothing of Tcl or of the plug-in.
//
// Objects are named by ids; the plug-in's handle of an object is its id cast to a pointer (see
// handle_of / id_of_handle), so finding an object from a handle is a vector index and is safe for
// any value at all. As a real host's allocator hands the addresses of freed objects to new ones,
// a scene hands the ids of the objects it freed to the objects it makes next, the most recently
// freed first: a handle kept from a replaced scene may well name an object of the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace hostsim {

using ObjectId = std::uintptr_t;

// Type codes the host gives the four kinds it knows; any other integer may be set as well.
enum ObjectType : int { kTypeWorld = 0, kTypePoly = 1, kTypeGroup = 2, kTypeLight = 3 };

// Select modes: 0 objects, 1 groups, 2 vertices, 3 surfaces.
constexpr int kSelectModeCount = 4;

// The handle the plug-in sees for an id, and back. Plain values, nothing owned. Handles are ids
// by design: finding an object from any handle is then a safe index.
inline HostObject *handle_of(ObjectId id) {
    return reinterpret_cast<HostObject *>(id);  // NOLINT(performance-no-int-to-ptr)
}
inline ObjectId id_of_handle(const HostObject *handle) {
    return reinterpret_cast<ObjectId>(handle);
}

// What the host functions a plug-in calls for every member of a large set ask about an object:
// whether it is held, in the scene's tree, visible or selected, and its type. One byte an object,
// in a dense array of the object store rather than in the objects, so that hiding a hundred
// thousand objects scattered over a scene of a million reads a megabyte of states instead of a
// cache line of every object. The type is there as a code when it is small (as nearly every
// type is); any other type is read from the object.
struct ObjectState {
    static constexpr std::uint8_t kTypeInObject = 15;  // type_code: see the object's own field

    // All of one byte-wide type, so that the fields share the one byte.
    std::uint8_t held : 1;      // 0: a free slot of the store
    std::uint8_t in_scene : 1;  // part of the scene's tree (0 once deleted, until undone)
    std::uint8_t visible : 1;
    std::uint8_t selected : 1;  // see Selection
    std::uint8_t type_code : 4;
};
static_assert(sizeof(ObjectState) == 1, "a state is one byte an object");

// The data text, which a walk over the scene reads, comes first, so that reading it usually
// reads one cache line of the object.
struct alignas(16) SceneObject {
    SceneObject() = default;
    ~SceneObject() { std::free(data_); }
    SceneObject(const SceneObject &) = delete;
    SceneObject &operator=(const SceneObject &) = delete;

    ObjectId id = 0;               // the store sets it, with state
    ObjectState *state = nullptr;  // this object's flags and type code, in the store's dense array

    // The data text lives in a heap block (malloc) of exactly its length plus one, owned by the
    // object, so that a write past its end is caught by the sanitizers as it would corrupt a real
    // host's heap; or there is none, and the host hands out a null data text.
    bool has_data() const { return data_ != nullptr; }
    // The block itself, NUL-terminated, or null: what ac_object_get_data hands out, which the
    // plug-in may write into in place (a digit) or shorten with a NUL. Owned by the object.
    char *data_block() const { return data_; }
    // The text as the host reads it back: up to the first NUL; empty when there is none.
    std::string data_text() const { return data_ ? std::string(data_) : std::string(); }
    // Replaces the text with a copy of text (which may be the object's own), in a new block.
    void set_data(std::string_view text);
    void remove_data();

    std::string name;
    bool has_name = true;  // false: no name line (a file's unnamed object, a new world)
    // Lines kept from a loaded file for the .ac writer, uninterpreted here.
    std::vector<std::string> file_lines;

    // The tree. children_list is the host's own List chain the plug-in may read: each object
    // owns the node that links it into its parent's chain (sibling_node).
    SceneObject *parent = nullptr;
    SceneObject *first_child = nullptr;
    SceneObject *last_child = nullptr;
    SceneObject *next_sibling = nullptr;
    SceneObject *previous_sibling = nullptr;
    List sibling_node{nullptr, nullptr};
    int child_count = 0;

    // The selection: an intrusive list in the order objects were selected.
    std::uint64_t selection_stamp = 0;  // larger for objects selected later: their order
    SceneObject *selection_previous = nullptr;
    SceneObject *selection_next = nullptr;

    List *children_list() { return first_child ? &first_child->sibling_node : nullptr; }

    int type() const { return type_; }
    // Sets the type here and its code in the state (which must be set).
    void set_type(int type);

private:
    char *data_ = nullptr;
    int type_ = kTypePoly;
};

// The objects selected, in selection order, and the operations on it. Each returns whether the
// selection changed (order included). Nothing here reports the change: see session.h.
class Selection {
public:
    bool contains(const SceneObject *object) const { return object->state->selected; }
    std::size_t size() const { return size_; }
    SceneObject *first() const { return head_; }
    std::vector<SceneObject *> objects() const;
    std::vector<ObjectId> ids() const;

    bool add(SceneObject *object);     // appends when not selected yet
    bool remove(SceneObject *object);  // unselects when selected
    bool clear();
    // The selection becomes exactly these objects in this order (duplicates ignored).
    bool replace(const std::vector<SceneObject *> &objects);

private:
    SceneObject *head_ = nullptr;
    SceneObject *tail_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t next_stamp_ = 1;
};

// Where a scene's objects live: in chunks of consecutive ids, so that finding an object from its
// id is an index into a short table of chunks and one into the chunk, with no pointer between
// them to follow (in a scene of a million objects, a table of pointers to separately allocated
// objects costs every lookup a cache miss more). The store owns every object it holds; a chunk
// goes back to the heap when its last object is freed, and is made again if a later id falls in
// it.
class ObjectStore {
public:
    ObjectStore() = default;
    ~ObjectStore() = default;  // frees every object still held
    ObjectStore(const ObjectStore &) = delete;
    ObjectStore &operator=(const ObjectStore &) = delete;

    // A default object carrying id, owned by the store until freed; id must be nonzero and not
    // held yet.
    SceneObject *create(ObjectId id);
    // The object held under id, or null (for any value at all). Inline, as state_of: the host
    // functions a plug-in calls for every member of a layer go through them.
    SceneObject *find(ObjectId id) const {
        return state_of(id) ? &chunks_[id / kChunkObjects]->objects[id % kChunkObjects] : nullptr;
    }
    // The state of the object held under id, or null; reads nothing of the object itself.
    ObjectState *state_of(ObjectId id) const {
        const std::size_t chunk = id / kChunkObjects;
        if (id == 0 || chunk >= chunks_.size() || !chunks_[chunk])
            return nullptr;
        ObjectState *state = &chunks_[chunk]->states[id % kChunkObjects];
        return state->held ? state : nullptr;
    }
    // Destroys an object create() handed out; pointers to it must not be used afterwards.
    void free(SceneObject *object);
    void clear();  // frees every object
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kChunkObjects = 1024;
    struct Chunk {
        std::size_t held = 0;
        ObjectState states[kChunkObjects]{};  // all clear: free slots
        SceneObject objects[kChunkObjects];
    };

    std::vector<std::unique_ptr<Chunk>> chunks_;  // index: id / kChunkObjects; null: none held
    std::size_t size_ = 0;
};

// One scene: a world and everything below it, plus objects detached by a delete that may still
// be put back. The scene owns every object it holds and frees them in reset() or its destructor.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Frees every object and starts again with an empty world. The ids of the freed tree become
    // free for new objects in reverse pre-order, so that a scene rebuilt in the same shape gets
    // the same handles back: the world's first (unless world reuse is off), then its first child,
    // and so on. Objects detached but still held are freed too, their ids not reused.
    void reset();
    // reset(), and ids start again from 1 with none free: as in a host just started.
    void restart();

    // Whether reset() gives the new world the old world's id (the default) or one never used,
    // the old world's id then never being reused at all.
    bool reuse_world() const { return reuse_world_; }
    void set_reuse_world(bool reuse) { reuse_world_ = reuse; }
    // The ids free for reuse, the next one to be handed out last.
    const std::vector<ObjectId> &free_ids() const { return free_ids_; }

    SceneObject *world() const { return world_; }
    // Any object the scene holds, in the tree or detached; null for anything else.
    SceneObject *find_held(ObjectId id) const { return objects_.find(id); }
    // Only an object in the scene's tree; null for a deleted, freed or unknown one.
    SceneObject *find_in_scene(ObjectId id) const;
    SceneObject *find_in_scene(const HostObject *handle) const { return find_in_scene(id_of_handle(handle)); }
    // The state of an object held (in the tree or detached), or null: for the host functions that
    // need nothing else, so that they leave the object's own memory alone.
    ObjectState *held_state(const HostObject *handle) const {
        return objects_.state_of(id_of_handle(handle));
    }

    // A new object appended as the last child of parent (which must be in the scene).
    SceneObject *add_object(SceneObject *parent, std::string name, int type);

    // Adds count objects below the world, breadth first, fanout children each (see the host
    // contract's host::generate); returns nothing, cannot fail for count >= 0, fanout >= 1.
    void generate(std::size_t count, int fanout);

    // Takes the object and its subtree out of the tree (unselecting them) without freeing them;
    // the scene still owns them. The caller remembers the parent and previous sibling to put it
    // back. Returns the objects that were selected, in selection order, for the same purpose.
    std::vector<SceneObject *> detach(SceneObject *object);
    // Puts a detached object back under parent, right after previous_sibling (null: first).
    void reattach(SceneObject *object, SceneObject *parent, SceneObject *previous_sibling);
    // Frees a detached object and its subtree, their ids becoming free for new objects (the
    // root's first); does nothing for anything still in the tree.
    void destroy_detached(ObjectId id);

    // Every object below root (excluded), depth first, parents before children.
    void for_each_below(SceneObject *root, const std::function<void(SceneObject *)> &visit) const;

    // Whether the handle names an object of the tree, found by walking the tree from the world
    // and comparing handles, never by looking the handle up: what a host that keeps no table of
    // its objects must do to answer safely for any handle. Linear in the objects before it.
    bool tree_contains(const HostObject *handle) const;

    // The selection becomes exactly the listed objects that are in the scene, in list order;
    // returns whether it changed. Reports nothing: the caller decides.
    bool select_exactly(const std::vector<ObjectId> &ids);

    Selection &selection() { return selection_; }
    const Selection &selection() const { return selection_; }
    int select_mode() const { return select_mode_; }
    void set_select_mode(int mode) { select_mode_ = mode; }

    std::size_t object_count() const { return objects_.size(); }  // world included, detached too

    // Lines kept from a loaded file around the world, for the .ac writer.
    std::vector<std::string> preamble;
    std::vector<std::string> trailer;

private:
    SceneObject *create_object(std::string name, int type, bool fresh_id = false);
    void append_child(SceneObject *parent, SceneObject *child);
    void free_subtree(SceneObject *root);

    ObjectStore objects_;
    std::vector<ObjectId> free_ids_;  // back: the most recently freed, handed out next
    ObjectId next_fresh_id_ = 1;      // the lowest id never handed out
    bool reuse_world_ = true;
    SceneObject *world_ = nullptr;
    Selection selection_;
    int select_mode_ = 0;
};

}  // namespace hostsim
