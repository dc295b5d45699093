// The scene model from C++: the tree and its List chains, detach and reattach, the selection's
// order, and deep or wide scenes without recursion.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostsim/scene.h"

namespace {

// Under AddressSanitizer a block's usable size is exactly what was asked for, and a write past it
// is reported; the plain heap rounds sizes up.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

using hostsim::ObjectId;
using hostsim::Scene;
using hostsim::SceneObject;

// The ids along the host's own List chain of object's children.
std::vector<ObjectId> chain_ids(SceneObject *object) {
    std::vector<ObjectId> ids;
    for (List *node = object->children_list(); node; node = node->next)
        ids.push_back(hostsim::id_of_handle(static_cast<HostObject *>(node->data)));
    return ids;
}

std::vector<ObjectId> child_ids(SceneObject *object) {
    std::vector<ObjectId> ids;
    for (SceneObject *child = object->first_child; child; child = child->next_sibling)
        ids.push_back(child->id);
    return ids;
}

TEST(SceneModel, ChildrenChainFollowsEveryDetachAndReattach) {
    Scene scene;
    std::vector<SceneObject *> row;
    for (int i = 0; i < 5; ++i)
        row.push_back(scene.add_object(scene.world(), "o" + std::to_string(i), hostsim::kTypePoly));
    // Remove first, middle and last, checking the chain against the object links each time.
    const std::vector<int> removal_order = {0, 2, 4};
    std::vector<SceneObject *> previous;
    for (int index : removal_order) {
        previous.push_back(row[index]->previous_sibling);
        scene.detach(row[index]);
        EXPECT_EQ(chain_ids(scene.world()), child_ids(scene.world()));
        EXPECT_EQ(scene.world()->child_count, static_cast<int>(child_ids(scene.world()).size()));
        EXPECT_EQ(scene.find_in_scene(row[index]->id), nullptr);
        EXPECT_EQ(scene.find_held(row[index]->id), row[index]);
    }
    for (std::size_t step = removal_order.size(); step-- > 0;)
        scene.reattach(row[removal_order[step]], scene.world(), previous[step]);
    std::vector<ObjectId> expected;
    for (SceneObject *object : row)
        expected.push_back(object->id);
    EXPECT_EQ(chain_ids(scene.world()), expected);
    EXPECT_EQ(child_ids(scene.world()), expected);
    EXPECT_EQ(scene.world()->last_child, row.back());
}

TEST(SceneModel, DestroyingADetachedSubtreeFreesItAndOnlyIt) {
    Scene scene;
    SceneObject *group = scene.add_object(scene.world(), "group", hostsim::kTypeGroup);
    SceneObject *child = scene.add_object(group, "child", hostsim::kTypePoly);
    SceneObject *keep = scene.add_object(scene.world(), "keep", hostsim::kTypePoly);
    const ObjectId group_id = group->id;
    const ObjectId child_id = child->id;
    scene.selection().add(child);
    scene.selection().add(keep);

    const std::vector<SceneObject *> were_selected = scene.detach(group);
    ASSERT_EQ(were_selected.size(), 1u);
    EXPECT_EQ(were_selected[0], child);
    EXPECT_EQ(scene.selection().ids(), std::vector<ObjectId>{keep->id});

    scene.destroy_detached(child_id);  // below a detached root: freed only with its root
    EXPECT_NE(scene.find_held(child_id), nullptr);
    scene.destroy_detached(keep->id);  // in the scene: never freed this way
    EXPECT_NE(scene.find_held(keep->id), nullptr);
    scene.destroy_detached(group_id);
    EXPECT_EQ(scene.find_held(group_id), nullptr);
    EXPECT_EQ(scene.find_held(child_id), nullptr);
    EXPECT_EQ(scene.object_count(), 2u);  // world and keep
}

TEST(SceneModel, SelectionKeepsTheOrderObjectsWereAdded) {
    Scene scene;
    std::vector<SceneObject *> objects;
    for (int i = 0; i < 4; ++i)
        objects.push_back(scene.add_object(scene.world(), "o", hostsim::kTypePoly));
    hostsim::Selection &selection = scene.selection();

    struct Case {
        std::vector<int> replace_with;
        bool changed;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {{2, 0, 1}, true, {2, 0, 1}},
        {{2, 0, 1}, false, {2, 0, 1}},
        {{2, 0, 1, 0, 2}, false, {2, 0, 1}},  // repeats ignored
        {{0, 2, 1}, true, {0, 2, 1}},         // same set, new order: a change
        {{}, true, {}},
        {{}, false, {}},
    };
    for (const Case &test_case : cases) {
        std::vector<SceneObject *> wanted;
        for (int index : test_case.replace_with)
            wanted.push_back(objects[index]);
        EXPECT_EQ(selection.replace(wanted), test_case.changed);
        std::vector<ObjectId> expected;
        for (int index : test_case.expected)
            expected.push_back(objects[index]->id);
        EXPECT_EQ(selection.ids(), expected);
    }

    selection.replace({objects[0], objects[1], objects[2]});
    EXPECT_TRUE(selection.remove(objects[1]));
    EXPECT_FALSE(selection.remove(objects[1]));
    EXPECT_TRUE(selection.add(objects[1]));
    EXPECT_FALSE(selection.add(objects[0]));
    EXPECT_EQ(selection.ids(), (std::vector<ObjectId>{objects[0]->id, objects[2]->id, objects[1]->id}));
}

TEST(SceneModel, DeepChainsAreWalkedDetachedAndFreedWithoutRecursion) {
    Scene scene;
    constexpr int kDepth = 200000;
    SceneObject *parent = scene.world();
    SceneObject *top = nullptr;
    for (int level = 0; level < kDepth; ++level) {
        parent = scene.add_object(parent, "level", hostsim::kTypeGroup);
        if (!top)
            top = parent;
    }
    std::size_t visited = 0;
    scene.for_each_below(scene.world(), [&visited](SceneObject *) { ++visited; });
    EXPECT_EQ(visited, static_cast<std::size_t>(kDepth));
    const ObjectId deepest = parent->id;
    scene.detach(top);
    EXPECT_EQ(scene.find_in_scene(deepest), nullptr);
    scene.reattach(top, scene.world(), nullptr);
    EXPECT_NE(scene.find_in_scene(deepest), nullptr);
    scene.detach(top);
    scene.destroy_detached(top->id);
    EXPECT_EQ(scene.find_held(deepest), nullptr);
}

// world: a (a1, a2), b. Returns the ids in pre-order, the world first.
std::vector<ObjectId> build_shape(Scene &scene) {
    SceneObject *a = scene.add_object(scene.world(), "a", hostsim::kTypeGroup);
    SceneObject *a1 = scene.add_object(a, "a1", hostsim::kTypePoly);
    SceneObject *a2 = scene.add_object(a, "a2", hostsim::kTypePoly);
    SceneObject *b = scene.add_object(scene.world(), "b", hostsim::kTypePoly);
    return {scene.world()->id, a->id, a1->id, a2->id, b->id};
}

TEST(SceneModel, AResetHandsTheFreedIdsOutAgainInPreOrderTheWorldFirst) {
    Scene scene;
    const std::vector<ObjectId> first = build_shape(scene);
    scene.reset();
    for (ObjectId id : first)
        EXPECT_EQ(scene.find_in_scene(id) != nullptr, id == first[0]) << id;
    EXPECT_EQ(build_shape(scene), first);
    // Another shape takes them in the same order: the first object made gets the old first child.
    scene.reset();
    SceneObject *x = scene.add_object(scene.world(), "x", hostsim::kTypePoly);
    SceneObject *y = scene.add_object(x, "y", hostsim::kTypePoly);
    EXPECT_EQ(x->id, first[1]);
    EXPECT_EQ(y->id, first[2]);
    for (ObjectId garbage : {ObjectId{0}, ObjectId{0xdeadbeef}, ~ObjectId{0}})
        EXPECT_EQ(scene.find_in_scene(hostsim::handle_of(garbage)), nullptr);
}

TEST(SceneModel, WithoutWorldReuseEachWorldGetsAnIdNeverUsed) {
    Scene scene;
    scene.set_reuse_world(false);
    const std::vector<ObjectId> first = build_shape(scene);
    scene.reset();
    const ObjectId second_world = scene.world()->id;
    const std::vector<ObjectId> second = build_shape(scene);
    EXPECT_NE(second_world, first[0]);
    EXPECT_EQ(std::vector<ObjectId>(second.begin() + 1, second.end()),
              std::vector<ObjectId>(first.begin() + 1, first.end()));
    scene.reset();
    EXPECT_NE(scene.world()->id, first[0]);
    EXPECT_NE(scene.world()->id, second_world);
    // The old worlds' ids are never handed to objects either.
    for (int i = 0; i < 10; ++i) {
        const ObjectId id = scene.add_object(scene.world(), "o", hostsim::kTypePoly)->id;
        EXPECT_NE(id, first[0]);
        EXPECT_NE(id, second_world);
    }
}

TEST(SceneModel, DetachedObjectsKeepTheirIdsUntilFreedThenComeBackFirst) {
    Scene scene;
    const std::vector<ObjectId> ids = build_shape(scene);
    SceneObject *a = scene.find_in_scene(ids[1]);
    scene.detach(a);
    const ObjectId while_held = scene.add_object(scene.world(), "c", hostsim::kTypePoly)->id;
    for (ObjectId held : {ids[1], ids[2], ids[3]})
        EXPECT_NE(while_held, held);
    scene.destroy_detached(ids[1]);
    // Most recently freed first, the subtree's root before its children.
    EXPECT_EQ(scene.add_object(scene.world(), "d", hostsim::kTypePoly)->id, ids[1]);
    EXPECT_EQ(scene.add_object(scene.world(), "e", hostsim::kTypePoly)->id, ids[2]);
    EXPECT_EQ(scene.add_object(scene.world(), "f", hostsim::kTypePoly)->id, ids[3]);
}

TEST(SceneModel, RestartBeginsAgainFromOne) {
    Scene scene;
    build_shape(scene);
    scene.reset();
    build_shape(scene);
    scene.restart();
    EXPECT_EQ(scene.world()->id, ObjectId{1});
    EXPECT_TRUE(scene.free_ids().empty());
    EXPECT_EQ(scene.add_object(scene.world(), "o", hostsim::kTypePoly)->id, ObjectId{2});
}

TEST(SceneModel, TheTreeSearchAnswersAsTheTableDoes) {
    Scene scene;
    const std::vector<ObjectId> ids = build_shape(scene);
    scene.detach(scene.find_in_scene(ids[1]));
    for (ObjectId id : {ids[0], ids[1], ids[2], ids[3], ids[4], ObjectId{0}, ObjectId{999}, ~ObjectId{0}}) {
        const HostObject *handle = hostsim::handle_of(id);
        EXPECT_EQ(scene.tree_contains(handle), scene.find_in_scene(handle) != nullptr) << id;
    }
}

TEST(SceneModel, DataTextsLiveInBlocksOfExactlyTheirLengthPlusOne) {
    Scene scene;
    SceneObject *object = scene.add_object(scene.world(), "o", hostsim::kTypePoly);
    EXPECT_FALSE(object->has_data());
    EXPECT_EQ(object->data_block(), nullptr);
    for (const std::string &text :
         {std::string(), std::string("x"), std::string("part no. 4711\n//dlayer3"), std::string(1000, 'a')}) {
        object->set_data(text);
        const char *block = object->data_block();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::strlen(block), text.size());
        EXPECT_EQ(object->data_text(), text);
        if (kAddressSanitizer)
            EXPECT_EQ(malloc_usable_size(const_cast<char *>(block)), text.size() + 1) << text;
        else
            EXPECT_GE(malloc_usable_size(const_cast<char *>(block)), text.size() + 1) << text;
    }
    // Its own text handed back, as the plug-in may do, and shortened in place by a NUL.
    object->set_data("abcdef");
    object->set_data(object->data_block());
    EXPECT_EQ(object->data_text(), "abcdef");
    object->data_block()[3] = '\0';
    EXPECT_EQ(object->data_text(), "abc");
    object->remove_data();
    EXPECT_FALSE(object->has_data());
    EXPECT_EQ(object->data_text(), "");
}

TEST(SceneModelDeathTest, AWritePastADataTextIsCaughtBySanitizers) {
    if (!kAddressSanitizer)
        GTEST_SKIP() << "only a build with AddressSanitizer sees a write past a block";
    Scene scene;
    SceneObject *object = scene.add_object(scene.world(), "o", hostsim::kTypePoly);
    object->set_data("12345");
    EXPECT_DEATH(
        {
            volatile char *block = object->data_block();
            block[6] = 'x';  // one past the terminating NUL
        },
        "heap-buffer-overflow");
}

TEST(SceneModel, GenerateFillsBreadthFirst) {
    Scene scene;
    scene.generate(13, 3);
    // world: gen1 gen2 gen3; gen1: gen4-6; gen2: gen7-9; gen3: gen10-12; gen4: gen13.
    std::vector<std::string> names;
    for (SceneObject *child = scene.world()->first_child; child; child = child->next_sibling)
        names.push_back(child->name);
    EXPECT_EQ(names, (std::vector<std::string>{"gen1", "gen2", "gen3"}));
    SceneObject *gen4 = scene.world()->first_child->first_child;
    ASSERT_NE(gen4, nullptr);
    EXPECT_EQ(gen4->name, "gen4");
    ASSERT_NE(gen4->first_child, nullptr);
    EXPECT_EQ(gen4->first_child->name, "gen13");
    EXPECT_EQ(gen4->type(), hostsim::kTypeGroup);
    EXPECT_EQ(gen4->next_sibling->type(), hostsim::kTypePoly);
    EXPECT_EQ(scene.world()->first_child->child_count, 3);
}

}  // namespace

// Objects live in chunks of consecutive ids; a chunk whose objects are all freed goes away and is
// made again when a later object falls in its range. Lookups stay safe across all of it.
TEST(ObjectStore, ChunksComeAndGoWhileLookupsStaySafe) {
    hostsim::ObjectStore store;
    constexpr ObjectId kSpan = 3000;  // across three chunks
    std::vector<SceneObject *> made;
    for (ObjectId id = 1; id <= kSpan; ++id)
        made.push_back(store.create(id));
    EXPECT_EQ(store.size(), kSpan);
    EXPECT_EQ(store.find(1500), made[1499]);
    EXPECT_EQ(store.find(1500)->id, ObjectId{1500});

    // Free a whole chunk's worth in the middle, and one object of the last chunk.
    for (ObjectId id = 1024; id < 2048; ++id)
        store.free(store.find(id));
    store.free(store.find(kSpan));
    for (ObjectId id : {ObjectId{1024}, ObjectId{1500}, ObjectId{2047}, kSpan})
        EXPECT_EQ(store.find(id), nullptr) << id;
    EXPECT_EQ(store.find(1023), made[1022]);
    EXPECT_EQ(store.find(2048), made[2047]);
    for (ObjectId garbage : {ObjectId{0}, kSpan + 1, ObjectId{1} << 40, ~ObjectId{0}})
        EXPECT_EQ(store.find(garbage), nullptr) << garbage;

    // A freed chunk's range is made again for an id that falls in it.
    SceneObject *again = store.create(1700);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(store.find(1700), again);
    EXPECT_EQ(store.find(1699), nullptr);
    EXPECT_EQ(store.size(), kSpan - 1024 - 1 + 1);

    store.clear();
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.find(1), nullptr);
    EXPECT_EQ(store.find(1700), nullptr);
}
