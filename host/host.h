// The modelling host's interface, as this plug-in uses it.
//
// Everything here is implemented by the program that loads the plug-in: the real
// host on a user's machine, hostsim on ours. The plug-in never defines any of it.
// Each declaration states in one line who owns what it takes and what it returns.
#pragma once

#include "host/export.h"

// An object of the scene. Opaque: the plug-in compares handles, it never looks inside.
struct HostObject;

// A selection snapshot. Opaque; one block from malloc, owned by whoever asked for it.
struct SelectionSnapshot;

// The host's singly linked list node. A list is a pointer to its first node; null is empty.
// Assumed, and no test here can prove it (hostsim compiles this very declaration, so it agrees
// by construction): the host's node is exactly these two pointers, data first and next second,
// with nothing after them that the host relies on when it walks or frees a list the plug-in built
// with list_add_item_head, and the children list of an object holds object handles.
struct List {
    void *data;  // an object handle, for every list this plug-in sees
    List *next;
};

// The record the host passes to AC3DPluginInit. Only the second field is read.
// Assumed, and no test here can prove it (hostsim builds the record from this declaration): the
// plug-in folder is the second pointer-sized field, a NUL-terminated text; the record is at least
// two pointers long; what the first field holds, and anything after the second, is unknown.
struct PluginInitRecord {
    void *host_reserved;
    const char *plugin_directory;  // folder holding layer.tcl, Windows form; owned by the host
};

// A script command's handler: argv[0] is the command's name, argv[1] the first argument.
// The texts belong to the host and live until the handler returns.
typedef void (*CommandHandler)(int argc, char **argv);

// Called by the host after the selection changed.
typedef void (*SelectionChangedCallback)(void);

// One step of the host's undo history. The host supplies the constructor, the destructor,
// redo (which performs execute again) and repeat (which does nothing). A record handed to
// add_undoable belongs to the host from then on and is deleted through the virtual destructor.
// Assumed, and no test here can prove it (hostsim compiles this very class, so its tests agree by
// construction): the host's class has this layout, a vtable pointer then two pointers of its own
// data and nothing more, so sizeof(Undoable) and the offset of a derived record's first member
// are the host's too; its virtual functions sit in the vtable in this order (the destructor's
// slots, as the compiler's ABI lays them out, then execute, undo, redo, repeat); and the
// constructor, destructor, redo and repeat are exported by the host under the names this
// compiler gives them (see host-msvc.def for the Microsoft names on Windows).
class HOST_API Undoable {
public:
    Undoable();
    virtual ~Undoable();
    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual void redo();
    virtual void repeat();

    Undoable(const Undoable &) = delete;
    Undoable &operator=(const Undoable &) = delete;

private:
    // The host's own bookkeeping; the plug-in never touches it.
    void *host_data_[2];
};

extern "C" {

// The host's release, e.g. 5.0 and 21 for release 5.0.21. Plain values.
HOST_API float ac_get_version_number(void);
HOST_API float ac_get_version_revision(void);

// The scene's root object. Owned by the host.
HOST_API HostObject *ac_get_world(void);

// The host's own list of the object's direct children, or null. Owned by the host: never free it.
HOST_API List *ac_object_get_childrenlist(HostObject *object);

// The number of direct children. A plain value.
HOST_API int ac_object_get_num_children(HostObject *object);

// Non-zero while the object is in the scene; safe for any handle, even a stale one.
HOST_API int object_exists(HostObject *object);

// The object's type code (999 marks an object to leave alone). A plain value.
HOST_API int ac_object_get_type(HostObject *object);

// The object's own data text, writable in place, or null. Owned by the host: never free it.
HOST_API char *ac_object_get_data(HostObject *object);

// Replaces the object's data text with a copy of text; the caller keeps text. A null text removes
// the data text: the object then has none, as before any was set (ac_object_get_data gives null).
HOST_API void object_set_userdata(HostObject *object, const char *text);

// Shows (1) or hides (0) the object. Never changes the selection.
HOST_API void object_set_visible(HostObject *object, int visible);

// The select mode: 0 objects, 1 groups, 2 vertices, 3 surfaces. A plain value.
HOST_API int ac_get_select_mode(void);

// Returns a new list of the selected objects, in selection order; the caller frees it with list_free.
HOST_API List *ac_selection_get_objects(void);

// Removes the object from the selection. Takes nothing over.
HOST_API void ac_unselect_object(HostObject *object);

// Adds the listed objects to the selection; the caller keeps the list.
HOST_API void ac_selection_select_objectlist(List *objects);

// Returns a new snapshot of the selection; the caller frees it with free().
HOST_API SelectionSnapshot *ac_selection_get_snapshot(void);

// Selects exactly the snapshot's objects still in the scene; the caller keeps the snapshot.
HOST_API void ac_selection_restore_from_snapshot(SelectionSnapshot *snapshot);

// Registers (unregisters) a function the host calls after every selection change. Nothing is owned.
HOST_API void ac_add_selection_changed_callback(SelectionChangedCallback callback, int flags);
HOST_API void ac_remove_selection_changed_callback(SelectionChangedCallback callback);

// Puts item at the head of *list, allocating the node; the list's owner frees it with list_free.
HOST_API void list_add_item_head(List **list, void *item);

// Returns a new list with the same items in the same order; the caller frees it with list_free.
HOST_API List *list_clone(List *list);

// Frees every node of *list (not the items) and sets *list to null.
HOST_API void list_free(List **list);

// Adds a step to the undo history and performs its execute at once. The host takes the record;
// name is copied.
HOST_API void add_undoable(const char *name, Undoable *record);

// Adds a step that, undone, brings back the current selection. name is copied.
HOST_API void add_undoable_change_selection(const char *name);

// Redraws every view; refreshes the status display. Nothing is owned.
HOST_API void redraw_all(void);
HOST_API void display_status(void);

// Shows a printf-formatted message in the status line. The host copies the text.
HOST_API void display_message(const char *format, ...);

// Shows a modal message box and returns when it is closed. The host copies the text.
HOST_API void windows_message_dialog(const char *text);

// Formats a command printf-style and evaluates it in the host's Tcl interpreter at global level;
// returns the Tcl status. The host copies the text.
HOST_API int tcl_command(const char *format, ...);

// Registers a Tcl command without a fixed argument count. Names are copied.
HOST_API void ac_add_command(const char *name, CommandHandler handler);

// Registers a Tcl command taking argument_count arguments (checked by the host before the
// handler runs); argument_kind is "argv". All texts are copied.
HOST_API void ac_add_command_full(const char *name, CommandHandler handler, int argument_count,
                                  const char *argument_kind, const char *usage, const char *description);

// Adds a Tools menu entry that evaluates command. All texts are copied.
HOST_API void ac_add_tools_menu_item(const char *label, const char *command, const char *help);

// Turns every backslash of text into a forward slash, in place. The caller keeps text.
HOST_API void ac_unbackslash_string(char *text);

}  // extern "C"
