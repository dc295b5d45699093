/*
 * Implements three undo steps. A plug-in record step passes undo, redo and its own destruction to
 * the plug-in's record, each call made inside a PluginCallScope. A selection step saves the
 * selection's ids when it is built and again at each undo, so that undo and redo switch between
 * the two. A delete step detaches its roots, noting each one's parent and previous sibling, and
 * keeps the detached objects until undo puts them back or the destructor frees them. perform must
 * have run before the step is undone.
 */
#include "hostsim/undo_steps.h"

#include <utility>

#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/record_calls.h"

namespace hostsim {

// ---------------------------------------------------------------------------------------------
// PluginRecordStep

PluginRecordStep::PluginRecordStep(std::string name, Undoable *record)
    : UndoStep(std::move(name)), record_(record) {}

PluginRecordStep::~PluginRecordStep() {
    PluginCallScope scope;
    hostsim_record_delete(record_);
}

void PluginRecordStep::undo() {
    PluginCallScope scope;
    hostsim_record_undo(record_);
}

void PluginRecordStep::redo() {
    PluginCallScope scope;
    hostsim_record_redo(record_);
}

// ---------------------------------------------------------------------------------------------
// SelectionStep

SelectionStep::SelectionStep(std::string name, Scene &scene, Notifications &notifications)
    : UndoStep(std::move(name)), scene_(scene), notifications_(notifications),
      selection_before_(scene.selection().ids()) {}

void SelectionStep::undo() {
    // Saved at undo time rather than at construction, so a redo brings back whatever stood when
    // the user undid, over any number of undo and redo cycles.
    selection_at_undo_ = scene_.selection().ids();
    if (scene_.select_exactly(selection_before_))
        notifications_.report_change();
}

void SelectionStep::redo() {
    if (scene_.select_exactly(selection_at_undo_))
        notifications_.report_change();
}

// ---------------------------------------------------------------------------------------------
// DeleteStep

DeleteStep::DeleteStep(Scene &scene, Notifications &notifications, const std::vector<ObjectId> &roots)
    : UndoStep("Delete"), scene_(scene), notifications_(notifications), roots_(roots) {}

DeleteStep::~DeleteStep() {
    // After an undo the objects are back in the scene. Only while they are detached does this step
    // free them.
    if (!objects_removed_)
        return;
    for (const Removal &removal : removals_)
        scene_.destroy_detached(removal.object);
}

void DeleteStep::perform() {
    // Both lists are cleared because redo calls perform again, and the removals must describe the
    // scene as it is now, not be added to the old ones.
    removals_.clear();
    were_selected_.clear();
    const std::vector<ObjectId> selection_before = scene_.selection().ids();
    for (ObjectId id : roots_) {
        // One root may lie below another of the same step: it went with that one.
        SceneObject *object = scene_.find_in_scene(id);
        // A root is skipped when it is no longer found in the scene (a root above it already took
        // it along) or when it has no parent to be detached from.
        if (!object || !object->parent)
            continue;
        // The previous sibling is read before detach changes the links; 0 stands for a first
        // child.
        Removal removal{id, object->parent->id, object->previous_sibling ? object->previous_sibling->id : 0};
        scene_.detach(object);
        removals_.push_back(removal);
    }
    objects_removed_ = true;
    // Those that left the selection, in their selection order, so an undo keeps it.
    for (ObjectId id : selection_before) {
        if (!scene_.find_in_scene(id))
            were_selected_.push_back(id);
    }
    if (!were_selected_.empty())
        notifications_.report_change();
}

void DeleteStep::undo() {
    // Back in reverse order: each then finds its neighbours exactly as they were when it left.
    for (auto it = removals_.rbegin(); it != removals_.rend(); ++it) {
        SceneObject *object = scene_.find_held(it->object);
        SceneObject *parent = scene_.find_held(it->parent);
        SceneObject *previous = it->previous_sibling ? scene_.find_held(it->previous_sibling) : nullptr;
        if (!object || !parent)
            continue;
        // Cannot happen on a linear history; should it ever, the object goes last, not astray.
        if (previous && previous->parent != parent)
            previous = parent->last_child;
        scene_.reattach(object, parent, previous);
    }
    // From here the destructor leaves the objects alone, since they are in the scene again.
    objects_removed_ = false;
    bool changed = false;
    for (ObjectId id : were_selected_) {
        if (SceneObject *object = scene_.find_in_scene(id))
            changed = scene_.selection().add(object) || changed;
    }
    if (changed)
        notifications_.report_change();
}

void DeleteStep::redo() {
    // Redo repeats the whole removal against the current scene and records fresh places and a
    // fresh selection.
    perform();
}

}  // namespace hostsim
