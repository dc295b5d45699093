// How often the plug-in called each function of the host interface, for host::calls.
// hostsim's own code never calls those functions, so every count is the plug-in's.
#pragma once

#include <cstddef>
#include <string>

namespace hostsim {

enum class HostFunction {
    ac_get_version_number,
    ac_get_version_revision,
    ac_get_world,
    ac_object_get_childrenlist,
    ac_object_get_num_children,
    object_exists,
    ac_object_get_type,
    ac_object_get_data,
    object_set_userdata,
    object_set_visible,
    ac_get_select_mode,
    ac_selection_get_objects,
    ac_unselect_object,
    ac_selection_select_objectlist,
    ac_selection_get_snapshot,
    ac_selection_restore_from_snapshot,
    ac_add_selection_changed_callback,
    ac_remove_selection_changed_callback,
    list_add_item_head,
    list_clone,
    list_free,
    add_undoable,
    add_undoable_change_selection,
    redraw_all,
    display_status,
    display_message,
    windows_message_dialog,
    tcl_command,
    ac_add_command,
    ac_add_command_full,
    ac_add_tools_menu_item,
    ac_unbackslash_string,
    Undoable_constructor,  // "Undoable::Undoable"
    Undoable_destructor,   // "Undoable::~Undoable"
    Undoable_redo,         // "Undoable::redo"
    Undoable_repeat,       // "Undoable::repeat"
    count_of_functions
};

void count_call(HostFunction function);

// Made on the stack at the top of every host function: counts the call and marks a host
// function as running (see running_side in plugin_call.h) until it returns.
class HostFunctionScope {
public:
    explicit HostFunctionScope(HostFunction function);
    ~HostFunctionScope();
    HostFunctionScope(const HostFunctionScope &) = delete;
    HostFunctionScope &operator=(const HostFunctionScope &) = delete;

private:
    int outer_side_;
};

// The count for a function named as in the host header (the Undoable members as
// "Undoable::redo" and so on). Returns false for a name that is no host function.
bool call_count(const std::string &name, std::size_t &count);

// The function's name as in the host header ("Undoable::redo" for the members).
const char *host_function_name(HostFunction function);

// The calls to every host function together.
std::size_t total_call_count();

void clear_call_counts();

}  // namespace hostsim
