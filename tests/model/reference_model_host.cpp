// The reference model's host half: objects added, changed and deleted, the selection and the
// reports it makes, and undo steps with their history, as the host's rules (hostsim.md) have them.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/undo_history.h"
#include "tests/model/reference_model.h"

namespace model_test {

// The world starts as the only object, typed as the world and in the scene by default, with no
// parent and no children.
ReferenceModel::ReferenceModel(ObjectId world) : world_(world) {
    ModelObject &root = objects_[world];
    root.type = hostsim::kTypeWorld;
}

void ReferenceModel::add(ObjectId id, ObjectId parent, int type) {
    // The host may hand out the id of an object it freed: a new object all the same.
    ModelObject &object = objects_[id] = ModelObject{};
    object.parent = parent;
    object.type = type;
    // The child goes last among its parent's attached children, so preorder meets it after its
    // older siblings.
    objects_[parent].children.push_back(id);
}

void ReferenceModel::set_data(ObjectId id, bool has_data, const std::string &text) {
    objects_[id].has_data = has_data;
    // Without data the text is kept empty, so a later comparison never sees text left over from
    // before.
    objects_[id].data = has_data ? text : std::string();
}

void ReferenceModel::select(const std::vector<ObjectId> &ids) {
    replace_selection(ids);
    // Even a selection equal to the current one counts as a report.
    report();  // always reported
}

void ReferenceModel::delete_objects(const std::vector<ObjectId> &roots) {
    ModelStep step;
    step.kind = ModelStep::kDelete;
    step.name = "Delete";
    step.roots = roots;
    perform_delete(step);
    push_step(std::move(step));
}

// The steps are dropped without destroy: the objects go with the map anyway, and nothing is left
// to mark freed.
void ReferenceModel::replace_scene(ObjectId world) {
    done_.clear();
    undone_.clear();
    objects_.clear();
    world_ = world;
    objects_[world].type = hostsim::kTypeWorld;
    selection_.clear();
    select_mode_ = 0;
    // The layers, switches and table are untouched here; only the watcher's later look at this
    // report can notice the new world.
    report();  // always reported
}

bool ReferenceModel::undo() {
    if (done_.empty())
        return false;
    ModelStep step = std::move(done_.back());
    done_.pop_back();
    // host_operation_ lets report() run the watcher at once when sync_ is set; it must be cleared
    // before the step moves lists.
    host_operation_ = true;
    undo_step(step);
    host_operation_ = false;
    undone_.push_back(std::move(step));
    return true;
}

bool ReferenceModel::redo() {
    if (undone_.empty())
        return false;
    ModelStep step = std::move(undone_.back());
    undone_.pop_back();
    host_operation_ = true;
    redo_step(step);
    host_operation_ = false;
    done_.push_back(std::move(step));
    // Redo adds to done_, so trim keeps it within the history depth.
    trim();
    return true;
}

std::vector<std::string> ReferenceModel::undo_names() const {
    std::vector<std::string> names;
    // Walking from the back lists the next undo first.
    for (auto it = done_.rbegin(); it != done_.rend(); ++it)
        names.push_back(it->name);
    return names;
}

std::vector<std::string> ReferenceModel::redo_names() const {
    std::vector<std::string> names;
    for (auto it = undone_.rbegin(); it != undone_.rend(); ++it)
        names.push_back(it->name);
    return names;
}

// The map's order makes the list sorted by id, whatever the tree looks like.
std::vector<ObjectId> ReferenceModel::objects_in_scene() const {
    std::vector<ObjectId> ids;
    for (const auto &[id, object] : objects_) {
        if (object.in_scene && id != world_)
            ids.push_back(id);
    }
    return ids;
}

int ReferenceModel::objects_in_no_layer() const {
    int count = 0;
    for (ObjectId id : objects_in_scene())
        count += objects_.at(id).type != kExcluded && layer_holding(id) < 0 ? 1 : 0;
    return count;
}

bool ReferenceModel::in_scene(ObjectId id) const {
    auto it = objects_.find(id);
    return it != objects_.end() && it->second.in_scene;
}

bool ReferenceModel::is_live(ObjectId id) const {
    return in_scene(id) && objects_.at(id).type != kExcluded;
}

// An explicit stack of (parent, next child index) gives a depth-first walk: for a root A with
// children B (holding C) and D, with_root yields A, B, C, D.
std::vector<ObjectId> ReferenceModel::preorder(ObjectId root, bool with_root) const {
    std::vector<ObjectId> order;
    if (with_root)
        order.push_back(root);
    std::vector<std::pair<ObjectId, std::size_t>> stack{{root, 0}};
    while (!stack.empty()) {
        auto &[parent, next] = stack.back();
        const std::vector<ObjectId> &children = objects_.at(parent).children;
        if (next == children.size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before the push, while the reference into stack.back() still names this
        // parent's entry.
        const ObjectId child = children[next++];
        order.push_back(child);
        stack.push_back({child, 0});
    }
    return order;
}

// Objects out of the scene or already selected are refused, and nothing is reported here; callers
// decide.
bool ReferenceModel::add_to_selection(ObjectId id) {
    if (!in_scene(id) || std::find(selection_.begin(), selection_.end(), id) != selection_.end())
        return false;
    selection_.push_back(id);
    return true;
}

void ReferenceModel::report() {
    ++reports_;
    // Reported at once, from inside an undo or a redo: the watcher looks then (the lock filter
    // waits for the step's end). The changes its own look makes are reported after it.
    if (!sync_ || !host_operation_ || dispatching_)
        return;
    dispatching_ = true;
    if (watcher_)
        watcher_look();
    dispatching_ = false;
}

// Only an object that was selected leaves the selection, and only then is a report made.
void ReferenceModel::unselect(ObjectId id) {
    auto it = std::find(selection_.begin(), selection_.end(), id);
    if (it == selection_.end())
        return;
    selection_.erase(it);
    report();
}

// Out-of-scene ids and repeats are dropped, keeping first appearances in order; the comparison is
// order-sensitive, so a reordered selection counts as changed.
bool ReferenceModel::replace_selection(const std::vector<ObjectId> &ids) {
    std::vector<ObjectId> wanted;
    for (ObjectId id : ids) {
        if (in_scene(id) && std::find(wanted.begin(), wanted.end(), id) == wanted.end())
            wanted.push_back(id);
    }
    if (wanted == selection_)
        return false;
    selection_ = wanted;
    return true;
}

void ReferenceModel::set_in_scene(ObjectId root, bool in) {
    for (ObjectId id : preorder(root, true))
        objects_[id].in_scene = in;
}

// Used by both the first delete and its redo, so the removals and the selected objects it took out
// are rebuilt each time.
void ReferenceModel::perform_delete(ModelStep &step) {
    step.removals.clear();
    step.were_selected.clear();
    const std::vector<ObjectId> before = selection_;
    for (ObjectId root : step.roots) {
        // A root below another root of the same list is already out of the scene once that one
        // goes, and is skipped; the world is never deleted.
        if (!in_scene(root) || root == world_)
            continue;
        ModelObject &object = objects_[root];
        std::vector<ObjectId> &siblings = objects_[object.parent].children;
        auto at = std::find(siblings.begin(), siblings.end(), root);
        // The sibling just before it is noted (0 when it was first) so the undo can put it back in
        // the same place.
        const ObjectId previous = at == siblings.begin() ? 0 : *(at - 1);
        siblings.erase(at);
        set_in_scene(root, false);
        step.removals.push_back({root, object.parent, previous});
    }
    step.removed = true;
    std::vector<ObjectId> kept;
    for (ObjectId id : before) {
        if (in_scene(id))
            kept.push_back(id);
        else
            step.were_selected.push_back(id);
    }
    selection_ = kept;
    // A report is made only when the delete took some selected object out.
    if (!step.were_selected.empty())
        report();
}

void ReferenceModel::undo_step(ModelStep &step) {
    switch (step.kind) {
    case ModelStep::kDelete: {
        // Undoing in reverse order means each noted previous sibling is back in place before the
        // object that follows it is reinserted.
        for (auto it = step.removals.rbegin(); it != step.removals.rend(); ++it) {
            std::vector<ObjectId> &siblings = objects_[it->parent].children;
            auto after = std::find(siblings.begin(), siblings.end(), it->previous);
            if (it->previous == 0)
                siblings.insert(siblings.begin(), it->object);
            else if (after == siblings.end())
                siblings.push_back(it->object);
            else
                siblings.insert(after + 1, it->object);
            set_in_scene(it->object, true);
        }
        step.removed = false;
        bool changed = false;
        for (ObjectId id : step.were_selected)
            changed = add_to_selection(id) || changed;
        if (changed)
            report();
        return;
    }
    case ModelStep::kSelection:
        // The selection at undo time is kept so that the redo restores exactly it.
        step.at_undo = selection_;
        if (replace_selection(step.before))
            report();
        return;
    case ModelStep::kVisibility:
        restore_switch_state(step, false);
        // A show of a shown layer (or a hide of a hidden one) leaves its objects as they are.
        for (ObjectId id : step.objects) {
            // Freed objects are never touched; the others get back the visibility from before the
            // step.
            if (!objects_[id].freed && step.switches_before[step.layer] != step.switches_after[step.layer])
                objects_[id].visible = !step.show;
        }
        // Only a hide gives the selection back its snapshot.
        if (!step.show && replace_selection(step.snapshot))
            report();
        return;
    case ModelStep::kMove:
        replay_move(step, false);
        return;
    case ModelStep::kSwitches:
        restore_switch_state(step, false);
        apply_switches(step, false);
        if (replace_selection(step.snapshot))
            report();
        return;
    case ModelStep::kRename:
        replay_rename(step, false);
        root_text_changed_by_step();
        return;
    case ModelStep::kLock:
        replay_lock(step, false);
        root_text_changed_by_step();
        return;
    case ModelStep::kStateRestore:
        replay_state_restore(step, false);
        root_text_changed_by_step();
        return;
    }
}

void ReferenceModel::redo_step(ModelStep &step) {
    switch (step.kind) {
    case ModelStep::kDelete:
        // A delete's redo repeats the delete on the same roots.
        perform_delete(step);
        return;
    case ModelStep::kSelection:
        if (replace_selection(step.at_undo))
            report();
        return;
    case ModelStep::kVisibility:
        execute_visibility(step);
        return;
    case ModelStep::kMove:
        replay_move(step, true);
        return;
    case ModelStep::kSwitches:
        restore_switch_state(step, true);
        apply_switches(step, true);
        return;
    case ModelStep::kRename:
        replay_rename(step, true);
        root_text_changed_by_step();
        return;
    case ModelStep::kLock:
        replay_lock(step, true);
        root_text_changed_by_step();
        return;
    case ModelStep::kStateRestore:
        replay_state_restore(step, true);
        root_text_changed_by_step();
        return;
    }
}

// Only a delete whose objects are still out of the scene frees them; an undone delete has put them
// back, so there is nothing to free.
void ReferenceModel::destroy(const ModelStep &step) {
    if (step.kind != ModelStep::kDelete || !step.removed)
        return;
    for (const ModelStep::Removal &removal : step.removals) {
        for (ObjectId id : preorder(removal.object, true))
            objects_[id].freed = true;
    }
}

void ReferenceModel::push_step(ModelStep step) {
    // A new step drops every redo, oldest first, freeing what their deletes removed.
    while (!undone_.empty()) {
        destroy(undone_.front());
        undone_.pop_front();
    }
    done_.push_back(std::move(step));
    trim();
}

void ReferenceModel::trim() {
    // Both lists are held to the host history's default depth, the oldest steps destroyed first.
    const std::size_t depth = hostsim::UndoHistory::kDefaultDepth;
    while (done_.size() > depth) {
        destroy(done_.front());
        done_.pop_front();
    }
    while (undone_.size() > depth) {
        destroy(undone_.front());
        undone_.pop_front();
    }
}

}  // namespace model_test
