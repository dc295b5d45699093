// The layer table's index and its lists never disagree: random sequences of assignments,
// removals, purges and re-creations, with objects deleted and brought back behind the table's
// back in hostsim's scene, are checked after every step.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hostsim/session.h"
#include "layers/layer_table.h"
#include "tests/layers/table_fixture.h"
#include "tests/layers/table_internals.h"
#include "tests/layers/table_invariants.h"

namespace {

using hostsim::ObjectId;

enum class Step { kAssign, kRemove, kRemoveUnderAnotherLayer, kDelete, kUndo, kPurge, kDeselect, kRecreate };

struct WeightedStep {
    Step step;
    const char *name;
    double weight;
};

// Re-creation is rare, so that the table fills up between two of them and the index grows.
const WeightedStep kSteps[] = {
    {Step::kAssign, "assign", 50},
    {Step::kRemove, "remove_node", 14},
    {Step::kRemoveUnderAnotherLayer, "remove_node under another layer", 4},
    {Step::kDelete, "delete an object", 8},
    {Step::kUndo, "undo", 8},
    {Step::kPurge, "purge_dead", 8},
    {Step::kDeselect, "deselect a layer", 6},
    {Step::kRecreate, "destroy and re-create the table", 0.1},
};

struct RandomCase {
    unsigned seed;
    std::size_t scene_objects;  // plus a few handles the scene never had
    int steps;
};

class LayerIndexTest : public ::testing::TestWithParam<RandomCase> {
protected:
    void SetUp() override {
        hostsim::reset_session();
        hostsim::current_scene().generate(GetParam().scene_objects, 4);
        hostsim::current_scene().for_each_below(
            hostsim::current_scene().world(),
            [this](hostsim::SceneObject *object) { objects.push_back(hostsim::handle_of(object->id)); });
        // Handles no scene ever held: dead from the start, yet the table must carry them.
        for (ObjectId id = 1; id <= 3; ++id)
            objects.push_back(hostsim::handle_of(ObjectId{1} << (40 + id)));
        table = get_instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        destroy_instance(table);
        hostsim::reset_session();
    }

    HostObject *any_object(std::mt19937 &random) {
        return objects[std::uniform_int_distribution<std::size_t>(0, objects.size() - 1)(random)];
    }

    // Runs one step; returns what went wrong beyond the invariants, or empty.
    std::string run(Step step, std::mt19937 &random);

    std::vector<HostObject *> objects;
    LayerTable *table = nullptr;
};

std::string LayerIndexTest::run(Step step, std::mt19937 &random) {
    std::uniform_int_distribution<int> any_layer(0, LAYER_COUNT - 1);
    std::string error;
    switch (step) {
    case Step::kAssign: {
        const int layer = any_layer(random);
        HostObject *object = any_object(random);
        const bool was_there = LayerTableInternals::find_node(*table, layer, object) != nullptr;
        table->assign(layer, object);
        if (LayerTableInternals::find_node(*table, layer, object) == nullptr)
            return "the object is not in the layer it was assigned to";
        if (!was_there && LayerTableInternals::tail(*table, layer)->object != object)
            return "a new member is not at the tail";
        return {};
    }
    case Step::kRemove: {
        HostObject *object = any_object(random);
        const LayerNode *indexed = LayerTableInternals::indexed_node(*table, object);
        if (indexed == nullptr)
            return {};
        table->remove_node(indexed->layer, LayerTableInternals::find_node(*table, indexed->layer, object));
        return LayerTableInternals::indexed_node(*table, object) == nullptr
                   ? ""
                   : "a removed member is still indexed";
    }
    case Step::kRemoveUnderAnotherLayer: {
        HostObject *object = any_object(random);
        const LayerNode *indexed = LayerTableInternals::indexed_node(*table, object);
        if (indexed == nullptr)
            return {};
        const int layer = indexed->layer;
        table->remove_node((layer + 1) % LAYER_COUNT, LayerTableInternals::find_node(*table, layer, object));
        return LayerTableInternals::find_node(*table, layer, object) != nullptr
                   ? ""
                   : "a node named under the wrong layer was removed";
    }
    case Step::kDelete: {
        // Childless objects only: a deleted group would take a large part of the scene with it.
        const ObjectId id = hostsim::id_of_handle(any_object(random));
        const hostsim::SceneObject *object = hostsim::current_scene().find_in_scene(id);
        if (object != nullptr && object->child_count == 0)
            hostsim::delete_objects({id}, error);
        return {};
    }
    case Step::kUndo:
        hostsim::undo(error);  // nothing to undo is fine
        return {};
    case Step::kPurge:
        table->purge_dead();
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next) {
                if (object_exists(node->object) == 0 ||
                    ac_object_get_type(node->object) == EXCLUDED_OBJECT_TYPE)
                    return "a dead member survived the purge";
            }
        }
        return {};
    case Step::kDeselect:
        table->select_layer(any_layer(random), false);
        return {};
    case Step::kRecreate:
        destroy_instance(table);
        table = get_instance();
        if (table == nullptr)
            return "no table after re-creation";
        return LayerTableInternals::indexed_count(*table) == 0 ? "" : "a re-created table is not empty";
    }
    return "unknown step";
}

TEST_P(LayerIndexTest, AgreesWithTheListsAfterEveryStep) {
    const RandomCase &test = GetParam();
    std::mt19937 random(test.seed);
    std::vector<double> weights;
    for (const WeightedStep &step : kSteps)
        weights.push_back(step.weight);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());

    int members_seen = 0;
    for (int index = 0; index < test.steps; ++index) {
        const WeightedStep &step = kSteps[pick(random)];
        std::string problem = run(step.step, random);
        if (problem.empty())
            problem = check_table_invariants(*table);
        if (!problem.empty()) {
            FAIL() << "seed " << test.seed << ", step " << index << " (" << step.name << "): " << problem;
        }
        members_seen = std::max(members_seen, LayerTableInternals::indexed_count(*table));
    }
    // The sequence must have filled the table well past the index's first size, or it proved little.
    EXPECT_GT(members_seen, static_cast<int>(test.scene_objects / 2));
}

INSTANTIATE_TEST_SUITE_P(Seeds, LayerIndexTest,
                         ::testing::Values(RandomCase{1, 12, 3000}, RandomCase{2, 40, 4000},
                                           RandomCase{3, 150, 6000}, RandomCase{4, 600, 12000},
                                           RandomCase{5, 60, 4000}),
                         [](const auto &test) { return "seed" + std::to_string(test.param.seed); });

// Nodes a caller should not pass, each ignored without harm | how the node is obtained.
struct MisuseCase {
    const char *name;
    int layer_named;  // the layer passed to remove_node (the member is in layer 2)
    bool node_already_removed;
};

using RemoveNodeMisuseTest = FreshTableTest<::testing::TestWithParam<MisuseCase>>;

TEST_P(RemoveNodeMisuseTest, IsIgnored) {
    auto *kept = reinterpret_cast<HostObject *>(0x1000);
    auto *removed = reinterpret_cast<HostObject *>(0x2000);
    table->assign(2, kept);
    table->assign(2, removed);
    LayerNode *node = LayerTableInternals::find_node(*table, 2, removed);
    ASSERT_NE(node, nullptr);
    if (GetParam().node_already_removed)
        table->remove_node(2, node);
    const int count = table->member_count(2);

    table->remove_node(GetParam().layer_named, node);

    EXPECT_EQ(table->member_count(2), count);
    EXPECT_NE(LayerTableInternals::find_node(*table, 2, kept), nullptr);
    EXPECT_EQ(check_table_invariants(*table), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveNodeMisuseTest,
                         ::testing::Values(MisuseCase{"UnderAnotherLayer", 5, false},
                                           MisuseCase{"AlreadyRemoved", 2, true}),
                         [](const auto &test) { return test.param.name; });

}  // namespace
