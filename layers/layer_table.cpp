// The layer table: ten doubly linked lists of members, and the process-wide instance; the census
// that learns from the scene which nodes are members; and the marker step of every assignment.
#include "layers/layer_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "layers/late_queue.h"
#include "layers/layer_marker.h"
#include "layers/messages.h"
#include "layers/no_layer.h"
#include "layers/prefetch.h"
#include "layers/scene_scan.h"

namespace {

// The one table of the process. Null while none exists.
LayerTable *instance = nullptr;

// The generation the next table, or the next replaced scene, gets.
std::uint32_t next_generation = 1;

}  // namespace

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

void restore_switches(std::uint32_t generation, const SwitchState &state) {
    if (instance != nullptr && instance->generation() == generation)
        instance->set_switch_state(state);
}

std::uint32_t LayerTable::new_generation() {
    return next_generation++;
}

LayerTable::LayerTable() : heads{}, tails{}, member_counts{}, index(pool), generation_(new_generation()) {
    std::printf("Creating layer object\n");
}

LayerTable::~LayerTable() {
    std::printf("Deleting layer object\n");
    // The nodes go with the pool's blocks.
}

int LayerTable::total_members() const {
    int total = 0;
    for (int count : member_counts)
        total += count;
    return total;
}

void LayerTable::append(int layer, LayerNode *node) {
    node->layer = static_cast<std::int16_t>(layer);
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

int LayerTable::layer_of(const HostObject *object) const {
    const LayerNode *node = index.find(object);
    return node == nullptr ? -1 : node->layer;
}

int LayerTable::membership_of_selected(HostObject *object) const {
    const LayerNode *node = index.find(object);
    if (node == nullptr || ac_object_get_type(object) == EXCLUDED_OBJECT_TYPE)
        return -1;
    if (markers_prove_membership() && read_marker(object) != node->layer)
        return -1;
    return node->layer;
}

void LayerTable::count_outside(int before, int after) {
    if (!changes_outside(before, after))
        return;
    if (after < 0)
        ++no_layer_count_;
    else if (no_layer_count_ > 0)
        --no_layer_count_;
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

// ---------------------------------------------------------------------------------------------
// The census: which nodes of the layer table are members, learnt from one walk of the scene.
//
// A node's object may have been deleted, or its handle given to an object of another scene. The
// host answers object_exists for a handle, but a host without a table of its objects answers it
// by searching its whole tree, so a question per member would cost the members times the scene.
// One walk of the scene, looking each object up in the index, tells every member at once. Each
// node met is stamped with the census's number; a node left unstamped was not met.
//
// A stamp is one byte, the census numbers going round from 1 to 255. That is safe because after
// every census each node of the table holds either the number of that census or 0: the nodes it
// did not meet are swept, removed or set to 0, so a stamp never survives to be taken for a later
// census's number.

std::uint8_t LayerTable::next_census() {
    census_ = static_cast<std::uint8_t>(census_ == 255 ? 1 : census_ + 1);
    return census_;
}

void LayerTable::sweep(LayerNode *node, bool checked, bool saw_all, bool drop_dead) {
    node->census = 0;
    // Not met by a walk that missed part of the scene, a node may be a member there or gone:
    // nothing is asked about it (the host may search its scene for each answer). It stays,
    // unstamped, so that the walks over members pass it by, and a later census settles it.
    if (checked && saw_all && drop_dead)
        remove_node(node->layer, node);
}

bool LayerTable::take_census(unsigned layers, bool drop_dead, NoLayerWalk *no_layer) {
    const auto checked = [layers](int layer) { return (layers >> layer & 1U) != 0; };
    bool any = false;
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        any = any || (checked(layer) && heads[layer] != nullptr);
    if (!any && no_layer == nullptr)
        return true;
    // A census of every layer counts the objects in no layer on the way; one of some layers asks
    // nothing about the objects it does not hold.
    NoLayerWalk counting(NoLayerWalk::Collect::kCount);
    NoLayerWalk *outside = no_layer != nullptr ? no_layer : layers == kAllLayers ? &counting : nullptr;

    const std::uint8_t census = next_census();
    const bool by_marker = markers_prove_membership();
    int met[LAYER_COUNT] = {};
    const auto stamp = [census, &met](LayerNode *node) {
        node->census = census;
        ++met[node->layer];
    };
    // While markers prove membership, a member's data text is read a few members after the host
    // handed it out, its memory asked for meanwhile: the texts of a large scene lie anywhere.
    struct Marked {
        LayerNode *node;
        const char *text;
    };
    LateQueue<Marked, 8> marked;
    const auto check_marker = [this, &stamp](const Marked &member) {
        if (parse_marker(member.text) == member.node->layer)
            stamp(member.node);
        else
            remove_node(member.node->layer, member.node);
    };
    const bool saw_all = scan_scene([this](const HostObject *object) { index.prefetch(object); },
                                    [&](HostObject *object, std::size_t level) {
                                        LayerNode *node = index.find(object);
                                        if (outside != nullptr)
                                            outside->meet(object, level, node != nullptr);
                                        if (node == nullptr)
                                            return true;
                                        if (!checked(node->layer)) {
                                            stamp(node);
                                            return true;
                                        }
                                        // Excluded: left unstamped, as if not in the scene.
                                        if (ac_object_get_type(object) == EXCLUDED_OBJECT_TYPE)
                                            return true;
                                        if (!by_marker) {
                                            stamp(node);
                                            return true;
                                        }
                                        const char *text = ac_object_get_data(object);
                                        prefetch(text);
                                        marked.push(Marked{node, text}, check_marker);
                                        return true;
                                    });
    marked.drain(check_marker);
    if (outside != nullptr) {
        outside->finish(saw_all);
        if (saw_all)
            no_layer_count_ = outside->count();
    }

    // The nodes not met: in the layers asked about, they go (or, when the walk could not see the
    // whole scene, stay unstamped and unasked, see sweep); in the others they stay, unstamped. A
    // layer whose every node was met needs no sweep.
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (saw_all && met[layer] == member_counts[layer])
            continue;
        for (LayerNode *node = heads[layer]; node != nullptr;) {
            LayerNode *next = node->next;
            if (node->census != census)
                sweep(node, checked(layer), saw_all, drop_dead);
            node = next;
        }
    }
    if (!saw_all)
        warn("layer : out of memory: part of the scene could not be walked, and its "
             "members were left out of this action");
    return saw_all;
}

void LayerTable::purge_dead() {
    take_census(kAllLayers, true);
}

// ---------------------------------------------------------------------------------------------
// The use-data switch, and writing a member's marker into its data text: assigning an object to
// a layer is its membership and, while the switch is on, its marker.

void LayerTable::set_use_data(int flag) {
    if (flag != 0)
        std::printf("Using objects' Data element to store layer info\n");
    else
        std::printf("Not using objects' Data element to store layer info\n");
    const bool on = flag != 0;
    if (on == use_data_)
        return;
    if (!on && markers_prove_membership()) {
        // From here on a handle is all that makes a member. A live node whose object does not
        // carry its layer's marker was never one (its handle may name an object of a scene that
        // replaced the member's): it goes now, before it would count. Dead nodes stay, counted
        // until a walk meets them, as ever.
        take_census(kAllLayers, false);
    }
    use_data_ = on;
    // Turned on, the markers become the membership only once every member's has been written.
    marking_pending_ = on;
}

bool LayerTable::assign(int layer, HostObject *object) {
    if (!set_membership(layer, object))
        return false;
    return !use_data_ || write_marker_in_scene(object, layer);
}

bool LayerTable::write_marker_in_scene(HostObject *object, int layer) const {
    if (ac_object_get_type(object) == EXCLUDED_OBJECT_TYPE)
        return true;
    return record_marker(object, ac_object_get_data(object), layer).kind != MarkerChange::kNoMemory;
}

MarkerChange LayerTable::record_marker(HostObject *object, char *text, int layer) {
    const char digit = static_cast<char>('0' + layer);
    if (text == nullptr) {
        // No data text at all: the marker alone.
        char bare[] = {'/', '/', 'd', 'l', 'a', 'y', 'e', 'r', digit, '\0'};
        object_set_userdata(object, bare);
        return MarkerChange{MarkerChange::kTextMade, '\0'};
    }
    MarkerEdit edit = plan_marker_edit(text, layer);
    switch (edit.kind) {
    case MarkerEdit::kSetDigit: {
        // The host hands out the object's own text; one character changes, the length does not.
        // A digit that is right already is left alone: writing it would only dirty memory.
        const char previous = text[edit.digit_offset];
        if (previous == digit)
            return MarkerChange{MarkerChange::kNone, '\0'};
        text[edit.digit_offset] = digit;
        return MarkerChange{MarkerChange::kDigit, previous};
    }
    case MarkerEdit::kReplaceText:
        object_set_userdata(object, edit.text);
        std::free(edit.text);
        return MarkerChange{edit.added_line ? MarkerChange::kLineAdded : MarkerChange::kDigitAdded, '\0'};
    case MarkerEdit::kNoMemory:
        break;
    }
    return MarkerChange{MarkerChange::kNoMemory, '\0'};
}
