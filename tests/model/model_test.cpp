// The plug-in against a plain reference model, over long runs of random
// operations.
//
// Each seed drives 2,000 operations, as a user and the host would make them: objects added,
// deleted, re-typed and given data texts; undo and redo; selections and select modes; every script
// command of the plug-in with layers in and out of range; the use-data switch and the watcher on
// and off; both ways the host reports selection changes; groups of parts selected and moved, and
// the parts' layers locked, by the command or by typing the lock's line into the root's data text
// (so that moves, undos and redos meet locked layers); the objects in no layer shown, hidden,
// selected and deselected, with groups in no layer whose parts are in layers; isolations made
// while isolated and their way back; and the commands beyond the first ten given layers and on/off
// words they refuse. The plug-in is initialised and its commands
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
using model_test::SwitchCounts;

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

// The runs' steps show, hide, select and deselect the objects in no layer (and name actions that
// are none), put parts of groups in no layer into layers so that a hide must keep the group, isolate
// while isolated and restore such chains, give the commands beyond the first ten layers and on/off
// words they refuse, and refresh scenes whose markers turn the use-data switch on: a few seeds
// together show that they still do, many times over.
TEST(ModelRunCounts, MeetTheObjectsInNoLayerChainedIsolationsAndStrictArguments) {
    SwitchCounts total;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SwitchCounts counts;
        const std::string failure = run_seed(seed, Replacing::kNever, nullptr, &counts);
        EXPECT_TRUE(failure.empty()) << failure;
        total.no_layer_steps += counts.no_layer_steps;
        total.no_layer_selections += counts.no_layer_selections;
        total.no_layer_refused += counts.no_layer_refused;
        total.kept_above_layers += counts.kept_above_layers;
        total.chained_isolates += counts.chained_isolates;
        total.restores_of_chains += counts.restores_of_chains;
        total.bad_arguments += counts.bad_arguments;
        total.markers_followed += counts.markers_followed;
    }
    EXPECT_GE(total.no_layer_steps, 60) << "Show or Hide objects in no layer made a step";
    EXPECT_GE(total.no_layer_selections, 50) << "voklayer_nolayer select or deselect met objects";
    EXPECT_GE(total.no_layer_refused, 10) << "voklayer_nolayer with an action that is none";
    EXPECT_GE(total.kept_above_layers, 40) << "hides that kept an object in no layer above a layer's";
    EXPECT_GE(total.chained_isolates, 40) << "isolates made while isolated";
    EXPECT_GE(total.restores_of_chains, 20) << "restores of isolations made of two isolates or more";
    EXPECT_GE(total.bad_arguments, 40) << "layers or on/off words refused";
    EXPECT_GE(total.markers_followed, 4) << "refreshes whose markers turned the use-data switch on";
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
