// The walks over a layer that work ahead of where they are: purge_dead, which removes the dead a
// few members behind the walk, and write_all_markers, which asks the host for a batch of texts
// before it writes any. Whatever the run of live and dead members and wherever a batch breaks,
// they must leave exactly what a plain walk from head to tail would.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/scene.h"
#include "hostsim/session.h"
#include "layers/layer_table.h"
#include "tests/layers/table_invariants.h"

namespace {

using hostsim::ObjectId;

// Handles no scene ever held: dead from the start.
HostObject *dead_handle(std::uintptr_t n) {
    return hostsim::handle_of((ObjectId{1} << 40) + n);
}

class LayerWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostsim::reset_session();
        table = get_instance();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        destroy_instance(table);
        hostsim::reset_session();
    }

    hostsim::SceneObject *add(const std::string &name) {
        hostsim::Scene &scene = hostsim::current_scene();
        return scene.add_object(scene.world(), name, hostsim::kTypePoly);
    }

    std::vector<HostObject *> members(int layer) const {
        std::vector<HostObject *> objects;
        for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next)
            objects.push_back(node->object);
        return objects;
    }

    LayerTable *table = nullptr;
};

// A layer's members from head to tail: 'L' a live object, 'D' a dead one.
struct PurgeCase {
    const char *name;
    std::string members;
};

class PurgeTest : public LayerWalkTest, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeTest, KeepsTheLiveInOrderAndDropsEveryDeadMember) {
    const std::string &pattern = GetParam().members;
    std::vector<HostObject *> live;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        HostObject *object =
            pattern[at] == 'L' ? hostsim::handle_of(add("o" + std::to_string(at))->id) : dead_handle(at);
        if (pattern[at] == 'L')
            live.push_back(object);
        ASSERT_TRUE(table->assign(4, object));
        // A neighbouring layer, interleaved, must come through untouched.
        ASSERT_TRUE(table->assign(5, dead_handle(1000 + at)));
    }
    // The last member of layer 5 is live, so that it keeps one.
    HostObject *kept = hostsim::handle_of(add("kept")->id);
    ASSERT_TRUE(table->assign(5, kept));

    table->purge_dead();

    EXPECT_EQ(members(4), live);
    EXPECT_EQ(table->member_count(4), static_cast<int>(live.size()));
    EXPECT_EQ(members(5), std::vector<HostObject *>{kept});
    EXPECT_EQ(check_table_invariants(*table), "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PurgeTest,
    ::testing::Values(PurgeCase{"OneDead", "D"}, PurgeCase{"OneLive", "L"},
                      PurgeCase{"AllDeadPastTheQueue", std::string(30, 'D')},
                      PurgeCase{"AllLive", std::string(30, 'L')},
                      PurgeCase{"Alternating", "LDLDLDLDLDLDLDLDLDLDLDLD"},
                      PurgeCase{"DeadAtTheHead", std::string(12, 'D') + "LLL"},
                      PurgeCase{"DeadAtTheTail", "LLL" + std::string(12, 'D')},
                      PurgeCase{"DeadInTheMiddle", "LL" + std::string(17, 'D') + "LL"},
                      PurgeCase{"ExactlyTheQueue", std::string(8, 'D') + "L" + std::string(8, 'D')},
                      PurgeCase{"LongRunsBothWays",
                                "L" + std::string(9, 'D') + std::string(9, 'L') + std::string(9, 'D') + "L"}),
    [](const ::testing::TestParamInfo<PurgeCase> &run) { return std::string(run.param.name); });

// One member of the layer written: its data text before (null: none) and after; dead and
// excluded members keep theirs.
struct TextCase {
    const char *before;  // null: the object has no data text
    const char *after;   // null: left with none
    enum Kind { kLive, kExcluded, kDeleted } kind;
};

const TextCase kTexts[] = {
    {nullptr, "//dlayer2", TextCase::kLive},
    {"", "\n//dlayer2", TextCase::kLive},
    {"plain", "plain\n//dlayer2", TextCase::kLive},
    {"bare //dlayer", "bare //dlayer2", TextCase::kLive},
    {"was //dlayer7\nmore", "was //dlayer2\nmore", TextCase::kLive},
    {"right //dlayer2", "right //dlayer2", TextCase::kLive},
    {"excluded", "excluded", TextCase::kExcluded},
    {"deleted", "deleted", TextCase::kDeleted},
    {"first //dlayer1 then //dlayer3", "first //dlayer2 then //dlayer3", TextCase::kLive},
};

TEST_F(LayerWalkTest, WriteAllMarkersWritesEachMemberAsAloneWhereverItsBatchBreaks) {
    // Three rounds of the cases, so that every case lands at several places of a batch.
    constexpr int kRounds = 3;
    std::vector<hostsim::SceneObject *> objects;
    std::vector<ObjectId> doomed;
    for (int round = 0; round < kRounds; ++round) {
        for (const TextCase &text : kTexts) {
            hostsim::SceneObject *object = add("member");
            if (text.before != nullptr)
                object->set_data(text.before);
            if (text.kind == TextCase::kExcluded)
                object->set_type(EXCLUDED_OBJECT_TYPE);
            if (text.kind == TextCase::kDeleted)
                doomed.push_back(object->id);
            ASSERT_TRUE(table->assign(2, hostsim::handle_of(object->id)));
            objects.push_back(object);
        }
    }
    std::string error;
    ASSERT_TRUE(hostsim::delete_objects(doomed, error)) << error;

    table->write_all_markers();

    std::size_t at = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const TextCase &text : kTexts) {
            const hostsim::SceneObject *object = objects[at++];
            SCOPED_TRACE("member " + std::to_string(at - 1) + ", before \"" +
                         (text.before != nullptr ? text.before : "(none)") + "\"");
            EXPECT_EQ(object->has_data(), text.after != nullptr);
            EXPECT_EQ(object->data_text(), text.after != nullptr ? text.after : "");
        }
    }
    // The walk dropped the deleted and the excluded members on its way.
    EXPECT_EQ(table->member_count(2), kRounds * static_cast<int>(std::size(kTexts) - 2));
    EXPECT_EQ(check_table_invariants(*table), "");
}

}  // namespace
