// The host's whole state for one process (scene, undo history, callbacks, records, version),
// and the host operations that scripts and tests perform on it, with the selection reports and
// undo steps the host contract gives them. Knows nothing of Tcl.
//
// C++ API for test programs that link hostsim_lib with the plug-in's code directly:
//   hostsim::reset_session();                       // a fresh host between tests
//   hostsim::Scene &scene = hostsim::current_scene();
//   SceneObject *a = scene.add_object(scene.world(), "a", hostsim::kTypePoly);  // host::add
//   hostsim::select_objects({a->id}, error);        // host::select (reported)
//   hostsim::delete_objects({a->id}, error);        // host::delete (one "Delete" step)
//   hostsim::undo(error); hostsim::redo(error); session().history.undo_names();
//   session().records.messages / dialogs / tcl_log / menu / commands;  call_count("name", n)
//
// How strict the host is (the command line's options; reset_session brings back the defaults):
//   hostsim::HostOptions options;                   // strict, handles reused, world included
//   options.reuse_world = false;                    // --fresh-world
//   options.reentrant_callbacks = true;             // --reentrant-callbacks
//   options.handle_table = false;                   // --no-handle-table
//   options.lenient = true;                         // --lenient (benchmarks only)
//   hostsim::set_host_options(options);
#pragma once

#include <string>
#include <vector>

#include "hostsim/host_records.h"
#include "hostsim/notifications.h"
#include "hostsim/scene.h"
#include "hostsim/undo_history.h"

namespace hostsim {

// hostsim's exit status when the plug-in handed a host function a stale handle.
constexpr int kStaleHandleExit = 70;

struct HostVersion {
    double number = 5.0;   // what ac_get_version_number answers
    double revision = 21;  // what ac_get_version_revision answers
};

// What makes this host as strict as a real one, or relaxes it. The defaults are the strict host
// every test runs against.
struct HostOptions {
    // host::new and host::load give the new world the old world's handle (true), or a handle never
    // used before (false: --fresh-world). Every other freed object's handle is reused either way.
    bool reuse_world = true;
    // A selection change made by a selection-changed callback while the callbacks run calls them
    // again at once, from inside (true: --reentrant-callbacks), rather than after they all ran.
    bool reentrant_callbacks = false;
    // object_exists looks the handle up in the host's table of its objects (true), or searches the
    // scene's tree from the world for it (false: --no-handle-table), as a host with no such table
    // must do to answer safely for a freed handle.
    bool handle_table = true;
    // A host function other than object_exists handed a handle that is not in the scene answers
    // as if nothing were there (true: --lenient, for benchmarks only) instead of stopping hostsim.
    bool lenient = false;
};

struct Session {
    Scene scene;
    UndoHistory history;
    Notifications notifications;
    HostRecords records;
    HostVersion version;
    std::string scene_file;  // the file last loaded or saved; empty for a new scene
    // host::warnings: what the last successful load tolerated, "FILE:LINE: warning: reason".
    std::vector<std::string> load_warnings;
    HostOptions options;  // read it here; change it with set_host_options
};

// The process's one session, created on first use.
Session &session();
inline Scene &current_scene() {
    return session().scene;
}
inline UndoHistory &undo_history() {
    return session().history;
}
inline Notifications &notifications() {
    return session().notifications;
}

// Back to a host just started: empty scene with ids starting again from 1 (none free), empty
// history (records destroyed), no callbacks, deferred mode, empty records and call counts,
// default version, undo depth and options. Does not touch an interpreter's registered commands
// (see tcl_bridge.h).
void reset_session();

// Sets the options and hands them to the parts that act on them (scene, notifications).
void set_host_options(const HostOptions &options);
inline const HostOptions &host_options() {
    return session().options;
}

// Each operation below returns false with error set to a clear message, having changed
// nothing, when it cannot be done.

// host::new: an empty scene, selection and history cleared; reported once.
bool new_scene(std::string &error);

// host::select: the selection becomes exactly these objects in this order; always reported.
bool select_objects(const std::vector<ObjectId> &ids, std::string &error);

// host::delete: one undo step "Delete" removing the objects with their descendants; reported
// when the selection changed.
bool delete_objects(const std::vector<ObjectId> &ids, std::string &error);

// host::undo / host::redo: one step; reported once when the selection changed.
bool undo(std::string &error);
bool redo(std::string &error);

// host::undodepth N.
bool set_undo_depth(long long depth, std::string &error);

// The standard error message for an id that names no object of the scene.
std::string no_such_object(long long id);

}  // namespace hostsim
