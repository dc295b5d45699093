/*
 * Holds the process's one Session, created on first use, and the host operations that scripts and
 * tests run on its scene, undo history and notifications. Operations that could change the scene
 * first refuse with an error while an undo or redo step is running. Operations taking ids resolve
 * every id before changing anything, so one bad id leaves the scene as it was. Delete, undo and
 * redo run their work inside a Notifications::Batch scope.
 */
#include "hostsim/session.h"

#include <memory>

#include "hostsim/call_counts.h"
#include "hostsim/undo_steps.h"

namespace hostsim {

namespace {

// Returns true, with error set, only while an undo or redo step is running; callers then return
// false at once, having changed nothing.
bool refuse_while_busy(std::string &error) {
    if (!undo_history().busy())
        return false;
    error = "the undo history is busy: an undo or redo step is running";
    return true;
}

// Every id must name an object of the scene; fills objects in order, or sets error.
bool find_all_in_scene(const std::vector<ObjectId> &ids, std::vector<SceneObject *> &objects,
                       std::string &error) {
    objects.clear();
    objects.reserve(ids.size());
    // Stops at the first id not in the scene, leaving objects with only the earlier ids; callers
    // discard them by returning false. A repeated id yields the same pointer twice.
    for (ObjectId id : ids) {
        SceneObject *object = current_scene().find_in_scene(id);
        if (!object) {
            error = no_such_object(static_cast<long long>(id));
            return false;
        }
        objects.push_back(object);
    }
    return true;
}

}  // namespace

Session &session() {
    static Session the_session;
    return the_session;
}

std::string no_such_object(long long id) {
    return "no object with id " + std::to_string(id) + " in the scene";
}

void reset_session() {
    Session &state = session();
    // History before scene, as in new_scene: a step of the old scene may still refer to its
    // objects.
    state.history.clear();
    state.history.set_depth(UndoHistory::kDefaultDepth);
    state.notifications.clear();
    state.notifications.set_sync(false);
    // Options go in before the scene restarts, so the scene and notifications already hold the
    // defaults when it does.
    set_host_options(HostOptions());
    state.scene.restart();
    state.records = HostRecords();
    state.version = HostVersion();
    state.scene_file.clear();
    state.load_warnings.clear();
    clear_call_counts();
}

void set_host_options(const HostOptions &options) {
    Session &state = session();
    state.options = options;
    state.scene.set_reuse_world(options.reuse_world);
    state.notifications.set_reentrant(options.reentrant_callbacks);
}

bool new_scene(std::string &error) {
    if (refuse_while_busy(error))
        return false;
    // Records first: a step of the old scene may still refer to its objects.
    undo_history().clear();
    current_scene().reset();
    session().scene_file.clear();
    notifications().report_change();
    return true;
}

bool select_objects(const std::vector<ObjectId> &ids, std::string &error) {
    std::vector<SceneObject *> objects;
    if (!find_all_in_scene(ids, objects, error))
        return false;
    current_scene().selection().replace(objects);
    notifications().report_change();
    return true;
}

bool delete_objects(const std::vector<ObjectId> &ids, std::string &error) {
    if (refuse_while_busy(error))
        return false;
    std::vector<SceneObject *> objects;
    if (!find_all_in_scene(ids, objects, error))
        return false;
    // Checked only after every id resolved, so a list naming the world changes nothing even if
    // other ids are fine.
    for (SceneObject *object : objects) {
        if (object == current_scene().world()) {
            error = "the world cannot be deleted";
            return false;
        }
    }
    // An empty id list succeeds with no undo step and no report.
    if (objects.empty())
        return true;
    // The batch scope spans both performing the step and handing it to the history.
    Notifications::Batch batch(notifications());
    auto step = std::make_unique<DeleteStep>(current_scene(), notifications(), ids);
    step->perform();
    undo_history().add(std::move(step));
    return true;
}

bool undo(std::string &error) {
    if (refuse_while_busy(error))
        return false;
    Notifications::Batch batch(notifications());
    if (undo_history().undo())
        return true;
    error = "nothing to undo";
    return false;
}

bool redo(std::string &error) {
    if (refuse_while_busy(error))
        return false;
    Notifications::Batch batch(notifications());
    if (undo_history().redo())
        return true;
    error = "nothing to redo";
    return false;
}

bool set_undo_depth(long long depth, std::string &error) {
    if (refuse_while_busy(error))
        return false;
    // Rejected before the cast, which would turn -1 into the largest size_t rather than a small
    // depth.
    if (depth < 0) {
        error = "the undo depth must be 0 or more, not " + std::to_string(depth);
        return false;
    }
    undo_history().set_depth(static_cast<std::size_t>(depth));
    return true;
}

}  // namespace hostsim
