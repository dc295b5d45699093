/*
 * Implements the selection, the object store and the scene's tree. The selection is an intrusive
 * doubly linked list threaded through the objects, with a selected bit in each object's state
 * byte. The store places objects in chunks of 1024 slots indexed by id. The scene builds its tree
 * from store objects, keeps freed ids on a stack for reuse, and moves subtrees out of the tree and
 * back for delete and undo. Tree walks go through next_in_preorder, so depth costs no stack, and a
 * detached subtree stays in the store with a null parent at its root until destroy_detached or
 * reset frees it.
 */
#include "hostsim/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <utility>

namespace hostsim {

namespace {

// Walks the subtree of root in pre-order without recursion (scenes may be very deep): the next
// object after current, or null when the walk is back at root.
SceneObject *next_in_preorder(SceneObject *current, const SceneObject *root) {
    // A child comes first; otherwise the walk climbs until an ancestor below root has a next
    // sibling. For a world W with children A (child A1) and B, the order is W, A, A1, B, and from
    // B the walk climbs to W and returns null.
    if (current->first_child)
        return current->first_child;
    // The walk stops at root, so root's own siblings are never visited.
    while (current != root) {
        if (current->next_sibling)
            return current->next_sibling;
        current = current->parent;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Selection

std::vector<SceneObject *> Selection::objects() const {
    std::vector<SceneObject *> result;
    result.reserve(size_);
    for (SceneObject *object = head_; object; object = object->selection_next)
        result.push_back(object);
    return result;
}

std::vector<ObjectId> Selection::ids() const {
    std::vector<ObjectId> result;
    result.reserve(size_);
    for (SceneObject *object = head_; object; object = object->selection_next)
        result.push_back(object->id);
    return result;
}

bool Selection::add(SceneObject *object) {
    // The bit is needed because the links alone cannot tell an unselected object from the only
    // selected one: both have null neighbours.
    if (object->state->selected)
        return false;
    object->state->selected = true;
    // Stamps only grow, so sorting by stamp gives selection order back; detach relies on this.
    object->selection_stamp = next_stamp_++;
    object->selection_previous = tail_;
    object->selection_next = nullptr;
    if (tail_)
        tail_->selection_next = object;
    else
        head_ = object;
    tail_ = object;
    ++size_;
    return true;
}

bool Selection::remove(SceneObject *object) {
    if (!object->state->selected)
        return false;
    // An object at either end of the list moves head_ or tail_ instead of a neighbour's link.
    if (object->selection_previous)
        object->selection_previous->selection_next = object->selection_next;
    else
        head_ = object->selection_next;
    if (object->selection_next)
        object->selection_next->selection_previous = object->selection_previous;
    else
        tail_ = object->selection_previous;
    object->state->selected = false;
    object->selection_previous = nullptr;
    object->selection_next = nullptr;
    --size_;
    return true;
}

bool Selection::clear() {
    if (size_ == 0)
        return false;
    for (SceneObject *object = head_; object;) {
        // The next object is read before the links are cleared.
        SceneObject *next = object->selection_next;
        object->state->selected = false;
        object->selection_previous = nullptr;
        object->selection_next = nullptr;
        object = next;
    }
    head_ = tail_ = nullptr;
    size_ = 0;
    return true;
}

bool Selection::replace(const std::vector<SceneObject *> &objects) {
    std::vector<SceneObject *> wanted;
    wanted.reserve(objects.size());
    std::unordered_set<SceneObject *> seen;
    // Only the first occurrence of each object is kept: {a, b, a} becomes {a, b}.
    for (SceneObject *object : objects) {
        if (seen.insert(object).second)
            wanted.push_back(object);
    }
    // Order counts: replacing {a, b} with {b, a} reports a change, but the same objects in the
    // same order leave everything, stamps included, as it was.
    if (wanted == this->objects())
        return false;
    // Clearing and adding again gives every object a new stamp in the new order.
    clear();
    for (SceneObject *object : wanted)
        add(object);
    return true;
}

// ---------------------------------------------------------------------------------------------
// SceneObject

void SceneObject::set_data(std::string_view text) {
    // Copied before the old block goes: text may be the object's own.
    auto *block = static_cast<char *>(std::malloc(text.size() + 1));
    if (!block) {
        std::fputs("hostsim: out of memory\n", stderr);
        std::abort();
    }
    // An empty view may hold a null pointer, so nothing is copied then.
    if (!text.empty())
        std::memcpy(block, text.data(), text.size());
    // The block is always terminated, so an empty text is a one-byte block, unlike remove_data's
    // null.
    block[text.size()] = '\0';
    // The old block is freed only after the copy, because text may point into it.
    std::free(data_);
    data_ = block;
}

void SceneObject::remove_data() {
    std::free(data_);
    data_ = nullptr;
}

void SceneObject::set_type(int type) {
    type_ = type;
    // Types 0 to 14 fit the four-bit code; any other type stores kTypeInObject, and readers take
    // type_ from the object: type 2 gives code 2, type 40 gives code 15.
    const bool small = type >= 0 && type < static_cast<int>(ObjectState::kTypeInObject);
    state->type_code = small ? static_cast<std::uint8_t>(type) : ObjectState::kTypeInObject;
}

// ---------------------------------------------------------------------------------------------
// ObjectStore

SceneObject *ObjectStore::create(ObjectId id) {
    // Id 2050, for instance, lies in chunk 2 at slot 2.
    const std::size_t chunk = id / kChunkObjects;
    // The table grows by half its size beyond what is needed, so rising ids resize it rarely: four
    // chunks and an id in chunk 4 make it 4 + 1 + 2 = 7.
    if (chunks_.size() <= chunk)
        chunks_.resize(chunk + 1 + chunks_.size() / 2);
    if (!chunks_[chunk])
        chunks_[chunk] = std::make_unique<Chunk>();
    // held counts the live objects of the chunk, so that free can drop the chunk once it is empty.
    ++chunks_[chunk]->held;
    ++size_;
    // create assigns fields to the slot's existing object and constructs nothing; free leaves a
    // default object there for it.
    SceneObject *object = &chunks_[chunk]->objects[id % kChunkObjects];
    object->id = id;
    object->state = &chunks_[chunk]->states[id % kChunkObjects];
    *object->state = ObjectState{true, false, true, false, kTypePoly};
    return object;
}

void ObjectStore::free(SceneObject *object) {
    // The chunk is looked up before the object is destroyed, while its id is still set.
    std::unique_ptr<Chunk> &chunk = chunks_[object->id / kChunkObjects];
    // A fresh default object in its place gives back whatever its texts and lines held.
    *object->state = ObjectState{};
    object->~SceneObject();
    new (object) SceneObject();
    --size_;
    // Dropping the chunk destroys all its slots, so the object pointer refers to nothing
    // afterwards.
    if (--chunk->held == 0)
        chunk.reset();
}

void ObjectStore::clear() {
    // Each chunk's destructor destroys its objects; the table keeps its length, with every entry
    // null.
    for (std::unique_ptr<Chunk> &chunk : chunks_)
        chunk.reset();
    size_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Scene

Scene::Scene() {
    // world_ is still null here, so reset frees no ids.
    reset();
}

Scene::~Scene() = default;

void Scene::restart() {
    free_ids_.clear();
    next_fresh_id_ = 1;
    // With world_ cleared, reset pushes none of the old tree's ids: every id is forgotten.
    world_ = nullptr;
    reset();
}

void Scene::reset() {
    // The selection is cleared first, while its objects still exist, because clearing writes into
    // their states and links.
    selection_.clear();
    if (world_) {
        // Pushed in reverse pre-order, so that they come back in pre-order, the world first.
        std::vector<ObjectId> tree{world_->id};
        for_each_below(world_, [&tree](SceneObject *object) { tree.push_back(object->id); });
        const std::size_t skip_world = reuse_world_ ? 0 : 1;
        free_ids_.reserve(free_ids_.size() + tree.size());
        // For the tree W, A, A1, B the stack gets B, A1, A, W, so the new world takes W's id and
        // the next three objects get A's, A1's and B's. With reuse off, W is skipped.
        for (std::size_t index = tree.size(); index-- > skip_world;)
            free_ids_.push_back(tree[index]);
    }
    // This frees detached objects too, and their ids never reach the stack.
    objects_.clear();
    select_mode_ = 0;
    preamble.clear();
    trailer.clear();
    // With reuse off, fresh_id makes the world skip the stack even when ids are free.
    world_ = create_object("", kTypeWorld, !reuse_world_);
    world_->has_name = false;
    // Objects added below the world copy this flag from it.
    world_->state->in_scene = true;
}

SceneObject *Scene::create_object(std::string name, int type, bool fresh_id) {
    ObjectId id = 0;
    // Fresh ids only grow; reused ids come from the back of the stack, the most recently freed
    // first.
    if (fresh_id || free_ids_.empty()) {
        id = next_fresh_id_++;
    } else {
        id = free_ids_.back();
        free_ids_.pop_back();
    }
    SceneObject *object = objects_.create(id);
    object->name = std::move(name);
    object->set_type(type);
    // The chain node carries the handle, so a plug-in walking children_list reads handles, never
    // pointers.
    object->sibling_node.data = handle_of(object->id);
    return object;
}

SceneObject *Scene::find_in_scene(ObjectId id) const {
    // The state first: asking about an object that is not in the tree reads nothing more.
    const ObjectState *state = objects_.state_of(id);
    return state && state->in_scene ? objects_.find(id) : nullptr;
}

void Scene::append_child(SceneObject *parent, SceneObject *child) {
    // The sibling pointers and the List chain are linked in step, so the plug-in's chain always
    // matches next_sibling.
    child->parent = parent;
    child->next_sibling = nullptr;
    child->sibling_node.next = nullptr;
    child->previous_sibling = parent->last_child;
    if (parent->last_child) {
        parent->last_child->next_sibling = child;
        parent->last_child->sibling_node.next = &child->sibling_node;
    } else {
        parent->first_child = child;
    }
    parent->last_child = child;
    // child_count goes down in detach and up in reattach.
    ++parent->child_count;
}

SceneObject *Scene::add_object(SceneObject *parent, std::string name, int type) {
    SceneObject *object = create_object(std::move(name), type);
    append_child(parent, object);
    // An object added below a detached parent is out of the tree as well.
    object->state->in_scene = parent->state->in_scene;
    return object;
}

void Scene::generate(std::size_t count, int fanout) {
    // A count of zero or a fanout below one adds nothing.
    if (count == 0 || fanout < 1)
        return;
    const auto per_parent = static_cast<std::size_t>(fanout);

    std::vector<SceneObject *> added;
    added.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        // Breadth first: object i (from 0) after the first fanout hangs below object
        // (i - fanout) / fanout, the earliest added object that still has room.
        // (index - per_parent) / per_parent < index: that object was added in an earlier round.
        // cppcheck-suppress containerOutOfBounds
        SceneObject *parent = index < per_parent ? world_ : added[(index - per_parent) / per_parent];
        if (parent != world_)
            parent->set_type(kTypeGroup);
        // Names count from 1: gen1, gen2, and so on.
        SceneObject *object = create_object("gen" + std::to_string(index + 1), kTypePoly);
        append_child(parent, object);
        object->state->in_scene = true;
        added.push_back(object);
    }
}

std::vector<SceneObject *> Scene::detach(SceneObject *object) {
    std::vector<SceneObject *> was_selected;
    if (!object)
        return was_selected;
    // The walk covers the object and its whole subtree, marking each out of the tree and
    // collecting the selected ones.
    for (SceneObject *walk = object; walk; walk = next_in_preorder(walk, object)) {
        walk->state->in_scene = false;
        if (walk->state->selected)
            was_selected.push_back(walk);
    }
    // Keep them in selection order, so putting them back keeps their relative order. Sorting the
    // few found, rather than walking the whole selection, keeps a delete of many objects linear.
    std::sort(was_selected.begin(), was_selected.end(), [](const SceneObject *a, const SceneObject *b) {
        return a->selection_stamp < b->selection_stamp;
    });
    for (SceneObject *selected : was_selected)
        selection_.remove(selected);

    // A detached subtree's root has no parent: that is how destroy_detached knows it.
    SceneObject *parent = object->parent;
    // An object without a parent, such as the world or an already detached root, is marked and
    // unselected but not unlinked.
    if (!parent)
        return was_selected;
    object->parent = nullptr;
    // Only the root leaves its parent's chain; its subtree stays linked below it, ready for
    // reattach.
    if (object->previous_sibling) {
        object->previous_sibling->next_sibling = object->next_sibling;
        object->previous_sibling->sibling_node.next = object->sibling_node.next;
    } else {
        parent->first_child = object->next_sibling;
    }
    if (object->next_sibling)
        object->next_sibling->previous_sibling = object->previous_sibling;
    else
        parent->last_child = object->previous_sibling;
    --parent->child_count;
    object->next_sibling = nullptr;
    object->previous_sibling = nullptr;
    object->sibling_node.next = nullptr;
    return was_selected;
}

void Scene::reattach(SceneObject *object, SceneObject *parent, SceneObject *previous_sibling) {
    object->parent = parent;
    object->previous_sibling = previous_sibling;
    // With no previous sibling the object becomes the first child; previous_sibling must be a
    // child of parent.
    SceneObject *next = previous_sibling ? previous_sibling->next_sibling : parent->first_child;
    object->next_sibling = next;
    object->sibling_node.next = next ? &next->sibling_node : nullptr;
    if (previous_sibling) {
        previous_sibling->next_sibling = object;
        previous_sibling->sibling_node.next = &object->sibling_node;
    } else {
        parent->first_child = object;
    }
    if (next)
        next->previous_sibling = object;
    else
        parent->last_child = object;
    ++parent->child_count;
    // The whole subtree copies the new parent's flag, so reattaching below a detached object keeps
    // it out of the tree.
    for (SceneObject *walk = object; walk; walk = next_in_preorder(walk, object))
        walk->state->in_scene = parent->state->in_scene;
}

void Scene::destroy_detached(ObjectId id) {
    SceneObject *object = find_held(id);
    // Unknown ids, objects in the tree and the world are left alone.
    if (!object || object->state->in_scene || object == world_)
        return;
    // An object still hanging below a detached parent is freed with that parent, not alone.
    if (object->parent)
        return;
    free_subtree(object);
}

void Scene::free_subtree(SceneObject *root) {
    std::vector<SceneObject *> doomed;
    // The subtree is collected first, because freeing resets the links the walk follows.
    for (SceneObject *walk = root; walk; walk = next_in_preorder(walk, root))
        doomed.push_back(walk);
    // Freed in reverse pre-order, so that the root's id is the next to be handed out.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        // remove does nothing for an object that is not selected.
        selection_.remove(*it);
        // The root is pushed last, so it is the first id to be reused.
        free_ids_.push_back((*it)->id);
        objects_.free(*it);
    }
}

bool Scene::select_exactly(const std::vector<ObjectId> &ids) {
    std::vector<SceneObject *> objects;
    objects.reserve(ids.size());
    for (ObjectId id : ids) {
        // Ids of objects not in the tree are skipped; duplicates are left to replace.
        if (SceneObject *object = find_in_scene(id))
            objects.push_back(object);
    }
    return selection_.replace(objects);
}

bool Scene::tree_contains(const HostObject *handle) const {
    const ObjectId id = id_of_handle(handle);
    // The world is compared as well, so its own handle counts as in the tree.
    for (SceneObject *walk = world_; walk; walk = next_in_preorder(walk, world_)) {
        if (walk->id == id)
            return true;
    }
    return false;
}

void Scene::for_each_below(SceneObject *root, const std::function<void(SceneObject *)> &visit) const {
    // The walk starts after root, so root is never visited and a childless root visits nothing.
    for (SceneObject *walk = next_in_preorder(root, root); walk; walk = next_in_preorder(walk, root))
        visit(walk);
}

}  // namespace hostsim
