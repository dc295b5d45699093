// The layer table's linking: ten doubly linked lists whose invariants every operation keeps.
#include "layers/layer_table.h"
#include "tests/layers/table_fixture.h"
#include "tests/layers/table_internals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Handles the host never handed out: the table only compares them, so they serve for linking.
HostObject *handle(std::uintptr_t n) {
    return reinterpret_cast<HostObject *>(n * 16 + 0x100000);
}

// The layer's objects from head to tail, after checking the links both ways.
std::vector<HostObject *> members(const LayerTable &table, int layer) {
    std::vector<HostObject *> forward;
    const LayerNode *previous = nullptr;
    for (const LayerNode *node = table.head(layer); node != nullptr; node = node->next) {
        EXPECT_EQ(node->prev, previous) << "layer " << layer;
        forward.push_back(node->object);
        previous = node;
    }
    EXPECT_EQ(LayerTableInternals::tail(table, layer), previous) << "layer " << layer;
    EXPECT_EQ(static_cast<int>(forward.size()), table.member_count(layer));
    return forward;
}

using LayerTableTest = FreshTableTest<>;

TEST_F(LayerTableTest, StartsEmpty) {
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        EXPECT_EQ(table->head(layer), nullptr);
        EXPECT_EQ(LayerTableInternals::tail(*table, layer), nullptr);
        EXPECT_EQ(table->member_count(layer), 0);
    }
    EXPECT_FALSE(table->use_data());
}

TEST_F(LayerTableTest, AssignAppendsAtTheTail) {
    table->assign(3, handle(1));
    table->assign(3, handle(2));
    table->assign(3, handle(3));
    EXPECT_EQ(members(*table, 3), (std::vector<HostObject *>{handle(1), handle(2), handle(3)}));
}

TEST_F(LayerTableTest, AssignToTheSameLayerKeepsOneNodeInPlace) {
    table->assign(3, handle(1));
    table->assign(3, handle(2));
    table->assign(3, handle(1));
    EXPECT_EQ(members(*table, 3), (std::vector<HostObject *>{handle(1), handle(2)}));
}

TEST_F(LayerTableTest, AssignMovesBetweenLayers) {
    table->assign(2, handle(1));
    table->assign(2, handle(2));
    table->assign(7, handle(9));
    table->assign(7, handle(1));
    EXPECT_EQ(members(*table, 2), (std::vector<HostObject *>{handle(2)}));
    EXPECT_EQ(members(*table, 7), (std::vector<HostObject *>{handle(9), handle(1)}));
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        const int expected = layer == 2 ? 1 : layer == 7 ? 2 : 0;
        EXPECT_EQ(table->member_count(layer), expected) << "layer " << layer;
    }
}

TEST_F(LayerTableTest, FindNodeFindsOnlyInItsLayer) {
    table->assign(4, handle(1));
    const LayerNode *node = LayerTableInternals::find_node(*table, 4, handle(1));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->object, handle(1));
    EXPECT_EQ(LayerTableInternals::find_node(*table, 5, handle(1)), nullptr);
    EXPECT_EQ(LayerTableInternals::find_node(*table, 4, handle(2)), nullptr);
}

// Which member of a three-member layer is removed | the members left.
struct RemoveCase {
    const char *name;
    int removed;
    std::vector<int> left;
};

class LayerTableRemoveTest : public LayerTableTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(LayerTableRemoveTest, KeepsTheListLinked) {
    for (std::uintptr_t n = 1; n <= 3; ++n)
        table->assign(0, handle(n));
    table->remove_node(0, LayerTableInternals::find_node(*table, 0, handle(GetParam().removed)));
    std::vector<HostObject *> expected;
    for (int n : GetParam().left)
        expected.push_back(handle(n));
    EXPECT_EQ(members(*table, 0), expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, LayerTableRemoveTest,
                         ::testing::Values(RemoveCase{"Head", 1, {2, 3}}, RemoveCase{"Middle", 2, {1, 3}},
                                           RemoveCase{"Tail", 3, {1, 2}}),
                         [](const auto &test) { return test.param.name; });

TEST_F(LayerTableTest, RemovingTheOnlyNodeEmptiesTheLayer) {
    table->assign(9, handle(1));
    table->remove_node(9, table->head(9));
    EXPECT_EQ(table->head(9), nullptr);
    EXPECT_EQ(LayerTableInternals::tail(*table, 9), nullptr);
    table->remove_node(9, nullptr);
    table->assign(9, handle(2));
    EXPECT_EQ(members(*table, 9), (std::vector<HostObject *>{handle(2)}));
}

TEST_F(LayerTableTest, PurgeDropsObjectsTheHostDoesNotHold) {
    // None of these handles is an object of hostsim's scene: all are dead.
    table->assign(1, handle(1));
    table->assign(1, handle(2));
    table->assign(6, handle(3));
    table->purge_dead();
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        EXPECT_TRUE(members(*table, layer).empty()) << "layer " << layer;
}

TEST_F(LayerTableTest, EachLayersNodesLieInOrderInMemory) {
    // Members arrive interleaved over the layers, as a rebuild from a scene assigns them; a walk
    // over one layer should still read its nodes one after another in memory.
    constexpr int kPerLayer = 1000;
    for (int n = 0; n < kPerLayer * LAYER_COUNT; ++n)
        ASSERT_TRUE(table->assign(n % LAYER_COUNT, handle(static_cast<std::uintptr_t>(n))));
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        int jumps = 0;
        for (const LayerNode *node = table->head(layer); node->next != nullptr; node = node->next)
            jumps += node->next == node + 1 ? 0 : 1;
        // One jump at most from each block of nodes to the next.
        EXPECT_LE(jumps, kPerLayer / 100) << "layer " << layer;
    }
}

TEST_F(LayerTableTest, NodesOneLayerGaveBackServeAnother) {
    // The pool keeps nodes by layer, but must not grow while nodes of any layer lie unused.
    constexpr std::uintptr_t kMembers = 1000;
    for (std::uintptr_t n = 0; n < kMembers; ++n)
        ASSERT_TRUE(table->assign(0, handle(n)));
    std::uint32_t highest = 0;
    for (const LayerNode *node = table->head(0); node != nullptr; node = node->next)
        highest = std::max(highest, node->pool_id);
    table->purge_dead();  // none of the handles is the host's: every member goes
    ASSERT_EQ(table->member_count(0), 0);

    for (std::uintptr_t n = 0; n < kMembers; ++n)
        ASSERT_TRUE(table->assign(1 + static_cast<int>(n % 9), handle(kMembers + n)));
    for (int layer = 1; layer < LAYER_COUNT; ++layer) {
        for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next)
            EXPECT_LE(node->pool_id, highest) << "a new node while released ones lay unused";
    }
}

TEST(LayerInstance, DestroyThenGetBuildsAFreshTable) {
    LayerTable *first = get_instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(get_instance(), first);
    first->assign(5, handle(1));
    first->set_use_data(1);
    destroy_instance(first);
    testing::internal::CaptureStdout();
    LayerTable *second = get_instance();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating layer object\n");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->member_count(5), 0);
    EXPECT_FALSE(second->use_data());
    destroy_instance(second);
}

}  // namespace
