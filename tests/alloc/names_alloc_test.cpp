// Running out of memory in the name text functions: each allocation of clean_layer_name,
// with_layer_name and tcl_word_bytes fails in turn. A failure must give null and leave no block
// behind; a run that meets no failure gives the right text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "hostsim/plugin_call.h"
#include "layers/root_lines.h"
#include "plugin/tcl_word.h"
#include "tests/alloc/failing_allocator.h"
#include "tests/support/root_text_helpers.h"

namespace {

// Upper bound on the failure points tried; an operation needing 99 or more allocations never gets
// a clean run, and the test reports that.
constexpr std::size_t kMostAllocations = 100;

struct NameOperation {
    const char *what;
    std::function<char *()> run;  // returns a text from malloc, or null
    std::string expected;
};

// Lets gtest show a case by its label in failure messages rather than dumping the struct's bytes.
void PrintTo(const NameOperation &operation, std::ostream *out) {
    *out << operation.what;
}

const NameOperation operations[] = {
    {"clean", [] { return clean_layer_name("  Wings\tand //dlayer tail \n"); }, "Wings and /dlayer tail"},
    {"add to no text", [] { return with_layer_name(nullptr, 3, "Wings"); }, "//layername3 Wings"},
    {"add", [] { return with_layer_name("notes", 3, "Wings"); }, "notes\n//layername3 Wings"},
    {"replace", [] { return with_layer_name("a\n//layername3 Old\nb", 3, "New"); }, "a\n//layername3 New\nb"},
    {"remove", [] { return with_layer_name("a\n//layername3 Old\nb", 3, ""); }, "a\nb"},
    {"unchanged", [] { return with_layer_name("notes", 3, ""); }, "notes"},
    {"quote", [] { return tcl_word_bytes("[exec x] $y\n", 12); }, "\\[exec\\ x\\]\\ \\$y\\012"},
    {"quote empty", [] { return tcl_word_bytes("", 0); }, "{}"},
};

class NameAllocationTest : public ::testing::TestWithParam<NameOperation> {};

TEST_P(NameAllocationTest, AFailedAllocationGivesNullAndLeavesNothing) {
    const NameOperation &operation = GetParam();
    // Moves the failure one allocation later on each pass, so every allocation is failed once
    // before a run finally meets none.
    for (std::size_t nth = 1; nth < kMostAllocations; ++nth) {
        // Taken before arming, so only blocks left by this run change the count.
        const std::size_t live_before = failing_allocator::live_plugin_blocks();
        char *result = nullptr;
        failing_allocator::arm(nth);
        {
            // Makes the operation's allocations count as the plug-in's; without it nothing is
            // counted, nth 1 already runs clean, and the check below fires.
            const hostsim::PluginCallScope plugin_code;
            result = operation.run();
        }
        // A run that made fewer than nth allocations reports no failure, which means it completed.
        const bool failed = failing_allocator::disarm();
        if (failed) {
            EXPECT_EQ(result, nullptr) << "allocation " << nth;
            EXPECT_EQ(failing_allocator::live_plugin_blocks(), live_before) << "allocation " << nth;
            // Releases the block if the null check above failed, so later passes start clean.
            std::free(result);
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(std::string(result), operation.expected);
        std::free(result);
        // A clean run at nth 1 means nothing was counted, so no failure path was exercised.
        EXPECT_GE(nth, 2U) << "the operation allocated nothing";
        return;
    }
    FAIL() << "no run without a failure";
}

// Names cases by index, since the labels contain spaces that gtest test names cannot hold.
INSTANTIATE_TEST_SUITE_P(Names, NameAllocationTest, ::testing::ValuesIn(operations),
                         [](const auto &test) { return "case" + std::to_string(test.index); });

}  // namespace
