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

// The runs' steps put groups and their parts on layers and lock the parts' layers, so that every
// run moves groups whose parts are in locked layers, and undoes or redoes moves that meet layers
// locked since; the counts say that they still do.
void expect_locked_moves(const LockedMoveCounts &counts, int group_moves, int replays) {
    EXPECT_GE(counts.locked_children_kept, group_moves)
        << "moves of groups whose parts are in locked layers, of " << counts.moves << " moves";
    EXPECT_GE(counts.replays_keeping_locked, replays)
        << "undos and redos of moves that met layers locked since";
}

TEST_P(ModelRun, AgreesWithTheReferenceModelAfterEveryStep) {
    LockedMoveCounts counts;
    const std::string failure = run_seed(GetParam(), Replacing::kNever, &counts);
    EXPECT_TRUE(failure.empty()) << failure;
    expect_locked_moves(counts, 10, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelRun, ::testing::Range(1u, 21u));

// The same with the scene replaced at random steps: the objects of a new scene take the handles
// of the old one's, which the layers may still hold, and the world keeps its handle or not.
class ReplacedScenesRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(ReplacedScenesRun, AgreesWithTheReferenceModelWithTheWorldReused) {
    LockedMoveCounts counts;
    const std::string failure = run_seed(GetParam(), Replacing::kWorldReused, &counts);
    EXPECT_TRUE(failure.empty()) << failure;
    expect_locked_moves(counts, 2, 1);
}

TEST_P(ReplacedScenesRun, AgreesWithTheReferenceModelWithAFreshWorld) {
    LockedMoveCounts counts;
    const std::string failure = run_seed(GetParam(), Replacing::kFreshWorld, &counts);
    EXPECT_TRUE(failure.empty()) << failure;
    expect_locked_moves(counts, 2, 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReplacedScenesRun, ::testing::Range(101u, 111u));

}  // namespace
