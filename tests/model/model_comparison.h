// The comparison after every step of a random run: the host's scene, selection, undo history,
// callbacks and records, the labels the plug-in wrote and its layer table, against the model.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/model/reference_model.h"

namespace model_test {

// The ids, each followed by a space.
std::string join_ids(const std::vector<ObjectId> &ids);

// Empty when the plug-in and the host agree with the model; else what differs.
std::string compare(const ReferenceModel &model, const std::array<std::string, LAYER_COUNT> &labels);

// Right after a refresh, which walks the whole scene: empty when the plug-in counts as many objects
// in no layer as the model holds.
std::string compare_no_layer_count(const ReferenceModel &model);

}  // namespace model_test
