// The kinds of step the host keeps on its undo history.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/scene.h"
#include "hostsim/undo_history.h"

namespace hostsim {

class Notifications;

// A plug-in's record handed to add_undoable. The step owns the record and deletes it through
// its virtual destructor; its undo and redo call the record's (redo defaults to execute).
class PluginRecordStep : public UndoStep {
public:
    PluginRecordStep(std::string name, Undoable *record);  // takes the record
    ~PluginRecordStep() override;
    void undo() override;
    void redo() override;

private:
    Undoable *record_;
};

// add_undoable_change_selection: undo brings back the selection of the moment the step was
// added; redo brings back the selection of the moment of the undo.
class SelectionStep : public UndoStep {
public:
    SelectionStep(std::string name, Scene &scene, Notifications &notifications);
    void undo() override;
    void redo() override;

private:
    Scene &scene_;
    Notifications &notifications_;
    std::vector<ObjectId> selection_before_;
    std::vector<ObjectId> selection_at_undo_;
};

// host::delete: takes objects (with their subtrees) out of the scene and puts them back in
// their places on undo, reselecting those that were selected. While the step stands done it
// keeps the detached objects and frees them when it is destroyed.
class DeleteStep : public UndoStep {
public:
    DeleteStep(Scene &scene, Notifications &notifications, const std::vector<ObjectId> &roots);
    ~DeleteStep() override;
    // Removes the objects; called once by whoever made the step, before adding it.
    void perform();
    void undo() override;
    void redo() override;

private:
    struct Removal {
        ObjectId object;
        ObjectId parent;
        ObjectId previous_sibling;  // 0: it was the first child
    };

    Scene &scene_;
    Notifications &notifications_;
    std::vector<ObjectId> roots_;
    std::vector<Removal> removals_;  // in the order they were made
    std::vector<ObjectId> were_selected_;
    bool objects_removed_ = false;
};

}  // namespace hostsim
