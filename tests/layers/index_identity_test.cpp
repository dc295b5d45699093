// The table tells members apart by the object itself, never by what merely resembles it: two
// handles whose hash tags collide are two members, and a node of another table is no node of
// this one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/scene.h"
#include "hostsim/session.h"
#include "layers/handle_hash.h"
#include "layers/layer_table.h"
#include "tests/layers/table_internals.h"
#include "tests/layers/table_invariants.h"

namespace {

using hostsim::ObjectId;
using Pair = std::pair<HostObject *, HostObject *>;

// The index's tag of a handle.
std::uint32_t tag_of(const HostObject *object) {
    return handle_tag(object);
}

// Pairs of the handles with equal tags, no handle in two pairs.
std::vector<Pair> colliding_pairs(const std::vector<HostObject *> &handles) {
    std::vector<std::pair<std::uint32_t, HostObject *>> tagged;
    tagged.reserve(handles.size());
    for (HostObject *handle : handles)
        tagged.emplace_back(tag_of(handle), handle);
    std::sort(tagged.begin(), tagged.end());
    std::vector<Pair> pairs;
    for (std::size_t at = 1; at < tagged.size(); ++at) {
        if (tagged[at].first != tagged[at - 1].first)
            continue;
        pairs.emplace_back(tagged[at - 1].second, tagged[at].second);
        ++at;  // a third handle with the same tag starts no new pair with this one
    }
    return pairs;
}

// Objects in the scene: among its 2^19 * 9/10 leaves some 25 pairs of tags collide (the tags
// have 32 bits). The pairs are searched for among whatever handles the scene hands out, so no id
// is assumed.
constexpr std::size_t kSceneObjects = std::size_t{1} << 19;
constexpr std::size_t kPairsUsed = 3;

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::reset_session();
        hostsim::Scene &scene = hostsim::current_scene();
        scene.generate(kSceneObjects, 10);
        std::vector<HostObject *> handles;
        // Leaves only, so that deleting one takes no other object with it.
        scene.for_each_below(scene.world(), [&handles](hostsim::SceneObject *object) {
            if (object->child_count == 0)
                handles.push_back(hostsim::handle_of(object->id));
        });
        leaves = handles;
        pairs = colliding_pairs(handles);
        ASSERT_GE(pairs.size(), kPairsUsed) << "too few colliding handles among " << handles.size();
        pairs.resize(kPairsUsed);
        table = get_instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        destroy_instance(table);
        hostsim::reset_session();
    }

    // The object the table finds in layer for object, or null.
    HostObject *found(int layer, HostObject *object) const {
        const LayerNode *node = LayerTableInternals::find_node(*table, layer, object);
        return node != nullptr ? node->object : nullptr;
    }

    std::vector<HostObject *> leaves;
    std::vector<Pair> pairs;
    LayerTable *table = nullptr;
};

TEST_F(CollisionTest, BothOfEachPairAreMembersOfTheirOwnLayers) {
    for (const auto &[first, second] : pairs) {
        ASSERT_TRUE(table->assign(1, first));
        ASSERT_TRUE(table->assign(2, second));
    }
    for (const auto &[first, second] : pairs) {
        EXPECT_EQ(found(1, first), first);
        EXPECT_EQ(found(2, second), second);
        EXPECT_EQ(found(2, first), nullptr);
        EXPECT_EQ(found(1, second), nullptr);
        EXPECT_EQ(LayerTableInternals::indexed_node(*table, first)->object, first);
        EXPECT_EQ(LayerTableInternals::indexed_node(*table, second)->object, second);
    }
    EXPECT_EQ(table->member_count(1), static_cast<int>(kPairsUsed));
    EXPECT_EQ(table->member_count(2), static_cast<int>(kPairsUsed));
    EXPECT_EQ(LayerTableInternals::indexed_count(*table), static_cast<int>(2 * kPairsUsed));
    EXPECT_EQ(check_table_invariants(*table), "");
}

TEST_F(CollisionTest, MovingOneOfAPairLeavesTheOtherWhereItWas) {
    const auto [first, second] = pairs.front();
    ASSERT_TRUE(table->assign(4, first));
    ASSERT_TRUE(table->assign(4, second));  // a member already there must not hide a newcomer
    ASSERT_TRUE(table->assign(6, second));

    EXPECT_EQ(found(4, first), first);
    EXPECT_EQ(found(6, second), second);
    EXPECT_EQ(found(4, second), nullptr);
    EXPECT_EQ(table->member_count(4), 1);
    EXPECT_EQ(table->member_count(6), 1);
    EXPECT_EQ(LayerTableInternals::indexed_count(*table), 2);
    EXPECT_EQ(check_table_invariants(*table), "");
}

// Which of each pair goes first | whether both are in one layer. Removing one must leave the
// other found, and the index one entry smaller each time.
struct RemoveCase {
    const char *name;
    bool second_first;
    bool same_layer;
};

void PrintTo(const RemoveCase &test, std::ostream *out) {
    *out << test.name;
}

class CollisionRemoveTest : public CollisionTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(CollisionRemoveTest, RemovingOneLeavesTheOther) {
    const int second_layer = GetParam().same_layer ? 3 : 8;
    for (const auto &[first, second] : pairs) {
        ASSERT_TRUE(table->assign(3, first));
        ASSERT_TRUE(table->assign(second_layer, second));
    }
    int entries = LayerTableInternals::indexed_count(*table);
    for (const auto &[first, second] : pairs) {
        HostObject *gone = GetParam().second_first ? second : first;
        HostObject *kept = GetParam().second_first ? first : second;
        const int gone_layer = gone == first ? 3 : second_layer;
        const int kept_layer = kept == first ? 3 : second_layer;

        table->remove_node(gone_layer, LayerTableInternals::find_node(*table, gone_layer, gone));

        EXPECT_EQ(found(gone_layer, gone), nullptr);
        EXPECT_EQ(LayerTableInternals::indexed_node(*table, gone), nullptr);
        EXPECT_EQ(found(kept_layer, kept), kept);
        EXPECT_EQ(LayerTableInternals::indexed_count(*table), --entries);
        EXPECT_EQ(check_table_invariants(*table), "");
    }
    for (const auto &[first, second] : pairs) {
        HostObject *kept = GetParam().second_first ? first : second;
        const int kept_layer = kept == first ? 3 : second_layer;
        table->remove_node(kept_layer, LayerTableInternals::find_node(*table, kept_layer, kept));
    }
    EXPECT_EQ(LayerTableInternals::indexed_count(*table), 0);
    EXPECT_EQ(table->member_count(3) + table->member_count(8), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, CollisionRemoveTest,
                         ::testing::Values(RemoveCase{"FirstOfEachPair", false, false},
                                           RemoveCase{"SecondOfEachPair", true, false},
                                           RemoveCase{"FirstInOneLayer", false, true},
                                           RemoveCase{"SecondInOneLayer", true, true}),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(CollisionTest, PurgeDropsTheDeletedOneOfAPairOnly) {
    std::vector<ObjectId> doomed;
    for (const auto &[first, second] : pairs) {
        ASSERT_TRUE(table->assign(5, first));
        ASSERT_TRUE(table->assign(5, second));
        doomed.push_back(hostsim::id_of_handle(doomed.size() % 2 == 0 ? first : second));
    }
    std::string error;
    ASSERT_TRUE(hostsim::delete_objects(doomed, error)) << error;

    table->purge_dead();

    for (std::size_t at = 0; at < pairs.size(); ++at) {
        const auto [first, second] = pairs[at];
        HostObject *gone = at % 2 == 0 ? first : second;
        HostObject *kept = at % 2 == 0 ? second : first;
        EXPECT_EQ(found(5, gone), nullptr);
        EXPECT_EQ(found(5, kept), kept);
    }
    EXPECT_EQ(table->member_count(5), static_cast<int>(kPairsUsed));
    EXPECT_EQ(LayerTableInternals::indexed_count(*table), static_cast<int>(kPairsUsed));
    EXPECT_EQ(check_table_invariants(*table), "");
}

// A cluster that wraps past the end of the slots: while the index is at its first size (16
// slots; at most 11 entries before it grows), the handles whose tags start with 0xF all want the
// last slot and spill over into the first ones, where the handles whose tags start with 0x0 (if
// any) want to be. Removing any one must leave every other found.
struct ClusterCase {
    int wrapping;  // members wanting the last slot, assigned first
    int spilled;   // members wanting the first slot, assigned after them
    int removed;   // the member removed, by its place in the order of assignment
};

void PrintTo(const ClusterCase &test, std::ostream *out) {
    *out << test.wrapping << " wrapping, " << test.spilled << " spilled, member " << test.removed
         << " removed";
}

std::vector<ClusterCase> cluster_cases() {
    std::vector<ClusterCase> cases;
    for (const auto &[wrapping, spilled] : {std::pair{6, 0}, std::pair{6, 4}, std::pair{2, 1}}) {
        for (int removed = 0; removed < wrapping + spilled; ++removed)
            cases.push_back({wrapping, spilled, removed});
    }
    return cases;
}

class WrappingClusterTest : public CollisionTest, public ::testing::WithParamInterface<ClusterCase> {};

TEST_P(WrappingClusterTest, RemovingAnyMemberLeavesTheOthersFound) {
    const ClusterCase &test = GetParam();
    std::vector<HostObject *> members;
    for (const auto &[top, count] : {std::pair{0xFu, test.wrapping}, std::pair{0x0u, test.spilled}}) {
        int wanted = count;
        for (HostObject *leaf : leaves) {
            if (wanted > 0 && tag_of(leaf) >> 28 == top) {
                members.push_back(leaf);
                --wanted;
            }
        }
    }
    const auto total = static_cast<std::size_t>(test.wrapping + test.spilled);
    ASSERT_EQ(members.size(), total);
    for (std::size_t at = 0; at < total; ++at)
        ASSERT_TRUE(table->assign(static_cast<int>(at % 2), members[at]));

    const auto removed = static_cast<std::size_t>(test.removed);
    const int removed_layer = static_cast<int>(removed % 2);
    table->remove_node(removed_layer,
                       LayerTableInternals::find_node(*table, removed_layer, members[removed]));

    for (std::size_t at = 0; at < total; ++at) {
        const int layer = static_cast<int>(at % 2);
        EXPECT_EQ(found(layer, members[at]), at == removed ? nullptr : members[at]) << "member " << at;
    }
    EXPECT_EQ(LayerTableInternals::indexed_count(*table), static_cast<int>(total) - 1);
    EXPECT_EQ(check_table_invariants(*table), "");
}

INSTANTIATE_TEST_SUITE_P(Clusters, WrappingClusterTest, ::testing::ValuesIn(cluster_cases()),
                         [](const auto &test) {
                             return std::to_string(test.param.wrapping) + "Wrapping" +
                                    std::to_string(test.param.spilled) + "SpilledRemoving" +
                                    std::to_string(test.param.removed);
                         });

// remove_node given a node of another table: nothing happens to either table. The node's object
// relates to this table's members as the case says.
struct ForeignNodeCase {
    const char *name;
    enum Relation { kUnknownHere, kSameObjectSameLayer, kSameObjectOtherLayer, kCollidingObject } relation;
};

void PrintTo(const ForeignNodeCase &test, std::ostream *out) {
    *out << test.name;
}

class ForeignNodeTest : public CollisionTest, public ::testing::WithParamInterface<ForeignNodeCase> {};

TEST_P(ForeignNodeTest, IsIgnoredAndBothTablesStayIntact) {
    const auto [mine, colliding] = pairs.front();
    const auto [unrelated, unused] = pairs.back();
    LayerTable other;  // a second table beside the process's one

    // This table: mine in layer 2. The other: its first node (the same pool number as mine's).
    ASSERT_TRUE(table->assign(2, mine));
    HostObject *foreign_object = mine;
    int foreign_layer = 2;
    switch (GetParam().relation) {
    case ForeignNodeCase::kUnknownHere:
        foreign_object = unrelated;
        break;
    case ForeignNodeCase::kSameObjectSameLayer:
        break;
    case ForeignNodeCase::kSameObjectOtherLayer:
        foreign_layer = 7;
        break;
    case ForeignNodeCase::kCollidingObject:
        foreign_object = colliding;
        break;
    }
    ASSERT_TRUE(other.assign(foreign_layer, foreign_object));
    ASSERT_TRUE(other.assign(foreign_layer, unused));
    LayerNode *foreign = LayerTableInternals::find_node(other, foreign_layer, foreign_object);
    ASSERT_NE(foreign, nullptr);

    table->remove_node(foreign_layer, foreign);
    table->remove_node(2, foreign);

    EXPECT_EQ(found(2, mine), mine);
    EXPECT_EQ(table->member_count(2), 1);
    EXPECT_EQ(LayerTableInternals::indexed_count(*table), 1);
    EXPECT_EQ(check_table_invariants(*table), "");
    EXPECT_EQ(LayerTableInternals::find_node(other, foreign_layer, foreign_object), foreign);
    EXPECT_EQ(other.member_count(foreign_layer), 2);
    EXPECT_EQ(LayerTableInternals::indexed_count(other), 2);
    EXPECT_EQ(check_table_invariants(other), "");
}

INSTANTIATE_TEST_SUITE_P(
    Relations, ForeignNodeTest,
    ::testing::Values(ForeignNodeCase{"UnknownHere", ForeignNodeCase::kUnknownHere},
                      ForeignNodeCase{"SameObjectSameLayer", ForeignNodeCase::kSameObjectSameLayer},
                      ForeignNodeCase{"SameObjectOtherLayer", ForeignNodeCase::kSameObjectOtherLayer},
                      ForeignNodeCase{"CollidingObject", ForeignNodeCase::kCollidingObject}),
    [](const auto &test) { return std::string(test.param.name); });

}  // namespace
