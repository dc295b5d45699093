// The host interface of host/host.h over hostsim's session: every function the plug-in may
// call (Undoable's members are in undoable.cpp, with whatever depends on the C++ ABI). Each
// counts its call for host::calls (hostsim's own code never calls these, so the counts are the
// plug-in's alone) and marks itself running with a HostFunctionScope, so that what it allocates
// is told apart from the plug-in's own. What it asks of the script side (Tcl in hostsim) goes
// through script_side.h, so the same functions serve the scenario host, which has no Tcl.
//
// Strict, as a real host would punish it: every function but object_exists handed an object
// that is not in the scene's tree (deleted, freed, never made) stops hostsim at once, naming the
// function and the handle (stale_handle). The lenient option (benchmarks only) answers such a
// call as if nothing were there, or for a deleted object still held, as if it were.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/call_counts.h"
#include "hostsim/plugin_call.h"
#include "hostsim/plugin_runtime.h"
#include "hostsim/record_calls.h"
#include "hostsim/script_side.h"
#include "hostsim/session.h"
#include "hostsim/undo_steps.h"

using hostsim::HostFunction;
using hostsim::ObjectId;
using hostsim::SceneObject;

namespace {

// The snapshot block: a count, then that many ids. One block from the heap of the plug-in's free()
// (plugin_runtime.h), which the plug-in frees.
struct SnapshotHeader {
    std::size_t count;
};

// The host's own list nodes (freed by list_free): running out is fatal, as it would be for the
// host itself, rather than a null the caller does not expect.
void *allocate_or_die(std::size_t size) {
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block)
        return block;
    std::fputs("hostsim: out of memory\n", stderr);
    std::abort();
}

List *new_node(void *item, List *next) {
    auto *node = static_cast<List *>(allocate_or_die(sizeof(List)));
    node->data = item;
    node->next = next;
    return node;
}

// printf-style formatting without a length limit: measure, then write.
__attribute__((format(printf, 1, 0))) std::string format_text(const char *format, va_list arguments) {
    if (!format)
        return {};
    va_list measuring;
    va_copy(measuring, arguments);
    // va_copy initialised it; the analyzer loses track of that once it inlines this function.
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

// Says what was wrong with the handle the plug-in gave function, and stops hostsim with status
// kStaleHandleExit. What either side printed so far goes out first; nothing is cleaned up (the
// plug-in's state can no longer be trusted), as with a real host's crash.
[[noreturn]] void stale_handle(HostFunction function, const HostObject *handle) {
    const hostsim::Scene &scene = hostsim::current_scene();
    const ObjectId id = hostsim::id_of_handle(handle);
    const char *what = scene.find_held(id) ? "a deleted object (still held by the undo history)"
                                           : "no object of this scene (freed, or never made)";
    hostsim::flush_output();
    std::fprintf(stderr,
                 "hostsim: fatal: %s called with the stale handle %" PRIuPTR " (0x%" PRIxPTR
                 "), which names %s; a real host may crash here\n",
                 hostsim::host_function_name(function), id, id, what);
    std::fflush(stderr);
    std::_Exit(hostsim::kStaleHandleExit);
}

// The object of the scene's tree the handle names. Anything else is fatal, or when lenient the
// object held under it (a deleted one too) or null.
SceneObject *live_object(HostFunction function, HostObject *handle) {
    const hostsim::Scene &scene = hostsim::current_scene();
    if (SceneObject *object = scene.find_in_scene(handle))
        return object;
    if (!hostsim::host_options().lenient)
        stale_handle(function, handle);
    return scene.find_held(hostsim::id_of_handle(handle));
}

// The same, reading only the object's state byte (see ObjectState).
hostsim::ObjectState *live_state(HostFunction function, HostObject *handle) {
    hostsim::ObjectState *state = hostsim::current_scene().held_state(handle);
    if (state && state->in_scene)
        return state;
    if (!hostsim::host_options().lenient)
        stale_handle(function, handle);
    return state;
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// The C functions.

extern "C" {

float ac_get_version_number(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_get_version_number);
    return static_cast<float>(hostsim::session().version.number);
}

float ac_get_version_revision(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_get_version_revision);
    return static_cast<float>(hostsim::session().version.revision);
}

HostObject *ac_get_world(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_get_world);
    return hostsim::handle_of(hostsim::current_scene().world()->id);
}

List *ac_object_get_childrenlist(HostObject *object) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_object_get_childrenlist);
    SceneObject *held = live_object(HostFunction::ac_object_get_childrenlist, object);
    return held ? held->children_list() : nullptr;
}

int ac_object_get_num_children(HostObject *object) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_object_get_num_children);
    SceneObject *held = live_object(HostFunction::ac_object_get_num_children, object);
    return held ? held->child_count : 0;
}

int object_exists(HostObject *object) {
    const hostsim::HostFunctionScope host_function(HostFunction::object_exists);
    if (!hostsim::host_options().handle_table)
        return hostsim::current_scene().tree_contains(object) ? 1 : 0;
    const hostsim::ObjectState *state = hostsim::current_scene().held_state(object);
    return state && state->in_scene ? 1 : 0;
}

int ac_object_get_type(HostObject *object) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_object_get_type);
    const hostsim::ObjectState *state = live_state(HostFunction::ac_object_get_type, object);
    if (!state)
        return -1;
    if (state->type_code != hostsim::ObjectState::kTypeInObject)
        return static_cast<int>(state->type_code);
    const SceneObject *held = hostsim::current_scene().find_held(hostsim::id_of_handle(object));
    return held ? held->type() : -1;
}

char *ac_object_get_data(HostObject *object) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_object_get_data);
    SceneObject *held = live_object(HostFunction::ac_object_get_data, object);
    return held ? held->data_block() : nullptr;
}

void object_set_userdata(HostObject *object, const char *text) {
    const hostsim::HostFunctionScope host_function(HostFunction::object_set_userdata);
    SceneObject *held = live_object(HostFunction::object_set_userdata, object);
    if (!held)
        return;
    // A null text removes the data, as the host hands out null for an object without any.
    // set_data copies before it frees: the plug-in may hand back the object's own text.
    if (text)
        held->set_data(text);
    else
        held->remove_data();
}

void object_set_visible(HostObject *object, int visible) {
    const hostsim::HostFunctionScope host_function(HostFunction::object_set_visible);
    if (hostsim::ObjectState *state = live_state(HostFunction::object_set_visible, object))
        state->visible = visible != 0;
}

int ac_get_select_mode(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_get_select_mode);
    return hostsim::current_scene().select_mode();
}

List *ac_selection_get_objects(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_selection_get_objects);
    List *head = nullptr;
    List **tail = &head;
    for (SceneObject *object = hostsim::current_scene().selection().first(); object;
         object = object->selection_next) {
        *tail = new_node(hostsim::handle_of(object->id), nullptr);
        tail = &(*tail)->next;
    }
    return head;
}

void ac_unselect_object(HostObject *object) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_unselect_object);
    // Most objects a plug-in unselects are not selected: that much is answered by the state.
    const hostsim::ObjectState *state = live_state(HostFunction::ac_unselect_object, object);
    if (!state || !state->selected)
        return;
    SceneObject *held = hostsim::current_scene().find_held(hostsim::id_of_handle(object));
    if (held && hostsim::current_scene().selection().remove(held))
        hostsim::notifications().report_change();
}

void ac_selection_select_objectlist(List *objects) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_selection_select_objectlist);
    hostsim::Scene &scene = hostsim::current_scene();
    bool changed = false;
    // Every handle is checked before anything is selected: a stale one stops the host with the
    // selection as it was.
    if (!hostsim::host_options().lenient) {
        for (List *node = objects; node; node = node->next)
            live_state(HostFunction::ac_selection_select_objectlist, static_cast<HostObject *>(node->data));
    }
    for (List *node = objects; node; node = node->next) {
        SceneObject *object = scene.find_in_scene(static_cast<HostObject *>(node->data));
        if (object)
            changed = scene.selection().add(object) || changed;
    }
    if (changed)
        hostsim::notifications().report_change();
}

SelectionSnapshot *ac_selection_get_snapshot(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_selection_get_snapshot);
    const std::vector<ObjectId> ids = hostsim::current_scene().selection().ids();
    const SnapshotHeader header{ids.size()};
    auto *block = static_cast<unsigned char *>(
        hostsim::allocate_for_plugin_free(sizeof header + ids.size() * sizeof(ObjectId)));
    std::memcpy(block, &header, sizeof header);
    if (!ids.empty())
        std::memcpy(block + sizeof header, ids.data(), ids.size() * sizeof(ObjectId));
    return reinterpret_cast<SelectionSnapshot *>(block);
}

void ac_selection_restore_from_snapshot(SelectionSnapshot *snapshot) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_selection_restore_from_snapshot);
    if (!snapshot)
        return;
    const auto *block = reinterpret_cast<const unsigned char *>(snapshot);
    SnapshotHeader header{};
    std::memcpy(&header, block, sizeof header);
    std::vector<ObjectId> ids(header.count);
    if (header.count > 0)
        std::memcpy(ids.data(), block + sizeof header, header.count * sizeof(ObjectId));
    if (hostsim::current_scene().select_exactly(ids))
        hostsim::notifications().report_change();
}

void ac_add_selection_changed_callback(SelectionChangedCallback callback, int flags) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_add_selection_changed_callback);
    hostsim::notifications().add(callback, flags);
}

void ac_remove_selection_changed_callback(SelectionChangedCallback callback) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_remove_selection_changed_callback);
    hostsim::notifications().remove(callback);
}

void list_add_item_head(List **list, void *item) {
    const hostsim::HostFunctionScope host_function(HostFunction::list_add_item_head);
    if (!list)
        return;
    *list = new_node(item, *list);
}

List *list_clone(List *list) {
    const hostsim::HostFunctionScope host_function(HostFunction::list_clone);
    List *head = nullptr;
    List **tail = &head;
    for (List *node = list; node; node = node->next) {
        *tail = new_node(node->data, nullptr);
        tail = &(*tail)->next;
    }
    return head;
}

void list_free(List **list) {
    const hostsim::HostFunctionScope host_function(HostFunction::list_free);
    if (!list)
        return;
    for (List *node = *list; node;) {
        List *next = node->next;
        std::free(node);
        node = next;
    }
    *list = nullptr;
}

void add_undoable(const char *name, Undoable *record) {
    const hostsim::HostFunctionScope host_function(HostFunction::add_undoable);
    if (!record)
        return;
    // The host owns the record from here on, whatever happens next.
    auto step = std::make_unique<hostsim::PluginRecordStep>(name ? name : "", record);
    {
        hostsim::PluginCallScope scope;
        hostsim_record_execute(record);
    }
    if (!hostsim::undo_history().add(std::move(step)))
        std::fprintf(stderr, "hostsim: step \"%s\" added while an undo or redo ran; not kept\n",
                     name ? name : "");
}

void add_undoable_change_selection(const char *name) {
    const hostsim::HostFunctionScope host_function(HostFunction::add_undoable_change_selection);
    auto step = std::make_unique<hostsim::SelectionStep>(name ? name : "", hostsim::current_scene(),
                                                         hostsim::notifications());
    if (!hostsim::undo_history().add(std::move(step)))
        std::fprintf(stderr, "hostsim: step \"%s\" added while an undo or redo ran; not kept\n",
                     name ? name : "");
}

void redraw_all(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::redraw_all);
}

void display_status(void) {
    const hostsim::HostFunctionScope host_function(HostFunction::display_status);
}

void display_message(const char *format, ...) {
    const hostsim::HostFunctionScope host_function(HostFunction::display_message);
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    hostsim::show_message(text);
}

void windows_message_dialog(const char *text) {
    const hostsim::HostFunctionScope host_function(HostFunction::windows_message_dialog);
    hostsim::show_dialog(text ? text : "");
}

int tcl_command(const char *format, ...) {
    const hostsim::HostFunctionScope host_function(HostFunction::tcl_command);
    va_list arguments;
    va_start(arguments, format);
    std::string command = format_text(format, arguments);
    va_end(arguments);
    return hostsim::evaluate_for_plugin(command);
}

void ac_add_command(const char *name, CommandHandler handler) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_add_command);
    hostsim::CommandRegistration registration;
    registration.name = name ? name : "";
    registration.handler = handler;
    hostsim::register_plugin_command(std::move(registration));
}

void ac_add_command_full(const char *name, CommandHandler handler, int argument_count,
                         const char *argument_kind, const char *usage, const char *description) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_add_command_full);
    hostsim::CommandRegistration registration;
    registration.name = name ? name : "";
    registration.handler = handler;
    registration.checked = true;
    registration.argument_count = argument_count;
    registration.argument_kind = argument_kind ? argument_kind : "";
    registration.usage = usage ? usage : "";
    registration.description = description ? description : "";
    hostsim::register_plugin_command(std::move(registration));
}

void ac_add_tools_menu_item(const char *label, const char *command, const char *help) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_add_tools_menu_item);
    hostsim::session().records.menu.push_back({label ? label : "", command ? command : "", help ? help : ""});
}

void ac_unbackslash_string(char *text) {
    const hostsim::HostFunctionScope host_function(HostFunction::ac_unbackslash_string);
    if (!text)
        return;
    for (char *at = text; *at; ++at) {
        if (*at == '\\')
            *at = '/';
    }
}

}  // extern "C"
