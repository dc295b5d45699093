#include "hostsim/undo_history.h"

#include <utility>

namespace hostsim {

namespace {

// Destroys the front (oldest or furthest) step of steps. Moved out first so that a destructor
// that looks at the history sees it already gone.
void destroy_front(std::deque<std::unique_ptr<UndoStep>> &steps) {
    std::unique_ptr<UndoStep> step = std::move(steps.front());
    steps.pop_front();
    step.reset();
}

// Marks the history busy while a step runs.
class RunningFlag {
public:
    explicit RunningFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    bool &flag_;
};

}  // namespace

bool UndoHistory::add(std::unique_ptr<UndoStep> step) {
    if (!step)
        return false;
    if (running_step_)
        return false;
    clear_redo();
    done_.push_back(std::move(step));
    trim();
    return true;
}

bool UndoHistory::undo() {
    if (done_.empty() || running_step_)
        return false;
    {
        RunningFlag running(running_step_);
        done_.back()->undo();
    }
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return true;
}

bool UndoHistory::redo() {
    if (undone_.empty() || running_step_)
        return false;
    {
        RunningFlag running(running_step_);
        undone_.back()->redo();
    }
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    trim();
    return true;
}

std::vector<std::string> UndoHistory::undo_names() const {
    std::vector<std::string> names;
    for (auto it = done_.rbegin(); it != done_.rend(); ++it)
        names.push_back((*it)->name());
    return names;
}

std::vector<std::string> UndoHistory::redo_names() const {
    std::vector<std::string> names;
    for (auto it = undone_.rbegin(); it != undone_.rend(); ++it)
        names.push_back((*it)->name());
    return names;
}

void UndoHistory::set_depth(std::size_t depth) {
    depth_ = depth;
    trim();
}

void UndoHistory::trim() {
    while (done_.size() > depth_)
        destroy_front(done_);
    // The furthest redo steps go first: they are the ones a user would reach last.
    while (undone_.size() > depth_)
        destroy_front(undone_);
}

void UndoHistory::clear_redo() {
    while (!undone_.empty())
        destroy_front(undone_);
}

void UndoHistory::clear() {
    while (!done_.empty())
        destroy_front(done_);
    clear_redo();
}

}  // namespace hostsim
