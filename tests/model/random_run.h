// One long run of random operations on the host, the plug-in and the reference model together,
// compared after every step.
#pragma once

#include <string>

namespace model_test {

// How a run's host treats scenes: never replaced, or replaced now and then with the world's
// handle reused or not.
enum class Replacing { kNever, kWorldReused, kFreshWorld };

struct LockedMoveCounts;
struct SwitchCounts;

// Runs one seed from a fresh host and a cleared plug-in; empty when every step
// agreed. counts, when not null, receives how often the run's moves met locked layers;
// switch_counts, how often it met the objects in no layer, chained isolations and strict arguments.
std::string run_seed(unsigned seed, Replacing replacing = Replacing::kNever,
                     LockedMoveCounts *counts = nullptr, SwitchCounts *switch_counts = nullptr);

}  // namespace model_test
