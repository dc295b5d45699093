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
#pragma once

#include <string>
#include <vector>

#include "hostsim/host_records.h"
#include "hostsim/notifications.h"
#include "hostsim/scene.h"
#include "hostsim/undo_history.h"

namespace hostsim {

struct HostVersion {
    double number = 5.0;   // what ac_get_version_number answers
    double revision = 21;  // what ac_get_version_revision answers
};

struct Session {
    Scene scene;
    UndoHistory history;
    Notifications notifications;
    HostRecords records;
    HostVersion version;
    std::string scene_file;  // the file last loaded or saved; empty for a new scene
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

// Back to a host just started: empty scene, empty history (records destroyed), no callbacks,
// deferred mode, empty records and call counts, default version and undo depth. Does not touch
// an interpreter's registered commands (see tcl_bridge.h).
void reset_session();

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
