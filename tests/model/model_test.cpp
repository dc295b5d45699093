// The plug-in against a plain reference model, over long runs of random
// operations.
//
// Each seed drives 2,000 operations, as a user and the host would make them: objects added,
// deleted, re-typed and given data texts; undo and redo; selections and select modes; every script
// command of the plug-in with layers in and out of range; the use-data switch and the watcher on
// and off; both ways the host reports selection changes; groups of parts selected and moved, and
// the parts' layers locked, by the command or by typing the lock's line into the root's data text
// (so that moves, undos and redos meet locked layers). The plug-in is initialised and its commands
// are called exactly as the host calls them (its registered handlers, inside a notification
// batch). After every step the scene, the selection, the undo history, the labels the plug-in
// wrote and the layer table are compared with the model, and the table's own invariants are
// checked. A failure names the seed, the step and the last operations.
//
// The model keeps everything in plain containers and mirrors the host's rules
// (hostsim.md) and the plug-in's behaviour as the end-to-end tests pin it down.
//
// The model is in reference_model.h, the plug-in's calls in plugin_in_hostsim.h, the comparison
// in model_comparison.h and the run itself in random_run.h.
#include <gtest/gtest.h>

#include <string>

#include "tests/model/random_run.h"
#include "tests/model/reference_model.h"

namespace {

using model_test::LockedMoveCounts;
using model_test::Replacing;
using model_test::run_seed;

class ModelRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(ModelRun, AgreesWithTheReferenceModelAfterEveryStep) {
    const std::string failure = run_seed(GetParam());
    EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelRun, ::testing::Range(1u, 21u));

// The runs' steps put groups and their parts on layers and lock the parts' layers, so that the
// runs move groups whose parts are in locked layers, and undo and redo moves that meet layers
// locked since, many times over: a few seeds together show that they still do.
TEST(ModelRunCounts, MoveGroupsWhosePartsAreInLockedLayersAndReplayMovesPastNewLocks) {
    int moves = 0;
    int group_moves = 0;
    int replays = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        LockedMoveCounts counts;
        const std::string failure = run_seed(seed, Replacing::kNever, &counts);
        EXPECT_TRUE(failure.empty()) << failure;
        moves += counts.moves;
        group_moves += counts.locked_children_kept;
        replays += counts.replays_keeping_locked;
    }
    EXPECT_GE(group_moves, 40) << "moves of groups whose parts are in locked layers, of " << moves
                               << " moves";
    EXPECT_GE(replays, 4) << "undos and redos of moves that met layers locked since";
}

// The same with the scene replaced at random steps: the objects of a new scene take the handles
// of the old one's, which the layers may still hold, and the world keeps its handle or not.
class ReplacedScenesRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(ReplacedScenesRun, AgreesWithTheReferenceModelWithTheWorldReused) {
    const std::string failure = run_seed(GetParam(), Replacing::kWorldReused);
    EXPECT_TRUE(failure.empty()) << failure;
}

TEST_P(ReplacedScenesRun, AgreesWithTheReferenceModelWithAFreshWorld) {
    const std::string failure = run_seed(GetParam(), Replacing::kFreshWorld);
    EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReplacedScenesRun, ::testing::Range(101u, 111u));

}  // namespace
