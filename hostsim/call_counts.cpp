/*
 * Keeps one counter per host function in a fixed array indexed by the HostFunction enumeration,
 * beside a table of the names the host header uses in the same order. A HostFunctionScope, made at
 * the top of a host function, bumps that function's counter and switches the running side to the
 * host, then hands the earlier side back to enter_side when it goes out of scope. call_count finds
 * a counter by name, total_call_count sums them all, and clear_call_counts zeroes them.
 */
#include "hostsim/call_counts.h"

#include <array>

#include "hostsim/plugin_call.h"

namespace hostsim {

namespace {

// count_of_functions is the enumeration's last value, one past the last real function, so it
// equals the number of functions.
constexpr auto kFunctionCount = static_cast<std::size_t>(HostFunction::count_of_functions);

// In the order of the enumeration.
constexpr std::array<const char *, kFunctionCount> kFunctionNames = {
    "ac_get_version_number",
    "ac_get_version_revision",
    "ac_get_world",
    "ac_object_get_childrenlist",
    "ac_object_get_num_children",
    "object_exists",
    "ac_object_get_type",
    "ac_object_get_data",
    "object_set_userdata",
    "object_set_visible",
    "ac_get_select_mode",
    "ac_selection_get_objects",
    "ac_unselect_object",
    "ac_selection_select_objectlist",
    "ac_selection_get_snapshot",
    "ac_selection_restore_from_snapshot",
    "ac_add_selection_changed_callback",
    "ac_remove_selection_changed_callback",
    "list_add_item_head",
    "list_clone",
    "list_free",
    "add_undoable",
    "add_undoable_change_selection",
    "redraw_all",
    "display_status",
    "display_message",
    "windows_message_dialog",
    "tcl_command",
    "ac_add_command",
    "ac_add_command_full",
    "ac_add_tools_menu_item",
    "ac_unbackslash_string",
    "Undoable::Undoable",
    "Undoable::~Undoable",
    "Undoable::redo",
    "Undoable::repeat",
};

// Zero-initialised at start; a function's counter sits at the index of its enumerator.
std::array<std::size_t, kFunctionCount> counts{};

}  // namespace

const char *host_function_name(HostFunction function) {
    const auto index = static_cast<std::size_t>(function);
    // Any value past the last function, count_of_functions itself included, gets this placeholder
    // rather than a read past the table.
    if (index >= kFunctionCount)
        return "(no host function)";
    const char *name = kFunctionNames[index];
    return name;
}

void count_call(HostFunction function) {
    ++counts[static_cast<std::size_t>(function)];
}

HostFunctionScope::HostFunctionScope(HostFunction function)
    : outer_side_(static_cast<int>(enter_side(RunningSide::kHost))) {
    count_call(function);
}

HostFunctionScope::~HostFunctionScope() {
    enter_side(static_cast<RunningSide>(outer_side_));
}

// Linear search over the name table; on no match count is left as it was.
bool call_count(const std::string &name, std::size_t &count) {
    for (std::size_t index = 0; index < kFunctionCount; ++index) {
        if (name == kFunctionNames[index]) {
            count = counts[index];
            return true;
        }
    }
    return false;
}

std::size_t total_call_count() {
    std::size_t total = 0;
    for (std::size_t count : counts)
        total += count;
    return total;
}

void clear_call_counts() {
    counts.fill(0);
}

}  // namespace hostsim
