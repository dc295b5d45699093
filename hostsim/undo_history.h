// The host's undo history: the steps undo would take, the steps redo would take, and how many
// are kept. It owns every step; a step that falls off the history (beyond the depth, or when
// a new step clears the redo list), and every step at clear() or destruction, is destroyed
// through its virtual destructor, oldest first.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace hostsim {

class UndoStep {
public:
    explicit UndoStep(std::string name) : name_(std::move(name)) {}
    virtual ~UndoStep() = default;
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;

    const std::string &name() const { return name_; }
    virtual void undo() = 0;
    virtual void redo() = 0;

private:
    std::string name_;
};

class UndoHistory {
public:
    static constexpr std::size_t kDefaultDepth = 100;

    UndoHistory() = default;
    ~UndoHistory() { clear(); }
    UndoHistory(const UndoHistory &) = delete;
    UndoHistory &operator=(const UndoHistory &) = delete;

    // Takes the step (already performed): it becomes the next undo, the redo list is dropped.
    // Returns false, and destroys the step, when called from inside an undo or redo (a step
    // may not rewrite the history that is running it).
    bool add(std::unique_ptr<UndoStep> step);
    // Undoes (redoes) one step; false when there is none.
    bool undo();
    bool redo();

    // Names of the steps undo (redo) would take, next one first.
    std::vector<std::string> undo_names() const;
    std::vector<std::string> redo_names() const;
    std::size_t undo_count() const { return done_.size(); }
    std::size_t redo_count() const { return undone_.size(); }

    // True while a step's undo or redo runs: the history must not be changed then.
    bool busy() const { return running_step_; }

    std::size_t depth() const { return depth_; }
    // Keeps at most depth steps; the oldest beyond it are destroyed at once.
    void set_depth(std::size_t depth);

    // Destroys every step, oldest first.
    void clear();

private:
    void trim();
    void clear_redo();

    std::deque<std::unique_ptr<UndoStep>> done_;    // oldest first; back is the next undo
    std::deque<std::unique_ptr<UndoStep>> undone_;  // back is the next redo
    std::size_t depth_ = kDefaultDepth;
    bool running_step_ = false;
};

}  // namespace hostsim
