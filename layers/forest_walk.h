// A depth-first walk over host objects and all their descendants.
//
// Scenes can be deeper than the call stack allows (imported models nest thousands of levels),
// so the walk keeps its own stack. It allocates without throwing: when memory runs out it
// cannot descend and skips the subtree it could not enter, and says so.
#pragma once

#include <cstddef>

#include "host/host.h"

class ForestWalk {
public:
    // Walks the objects of roots (a host list, kept by the caller) and their descendants.
    explicit ForestWalk(List *roots);
    ~ForestWalk();
    ForestWalk(const ForestWalk &) = delete;
    ForestWalk &operator=(const ForestWalk &) = delete;

    // The next object: parents before children, children in list order; null at the end.
    HostObject *next();

    // True when a subtree had to be skipped for lack of memory.
    bool incomplete() const { return incomplete_; }

    // How deep the object next() gave last lies: 1 for one of the roots, 2 for a child of one.
    std::size_t level() const { return level_; }

private:
    void push(List *list);

    static constexpr std::size_t kInlineDepth = 32;
    List *inline_stack_[kInlineDepth];
    List **stack_;  // inline_stack_ or a block from malloc
    std::size_t depth_ = 0;
    std::size_t capacity_ = kInlineDepth;
    std::size_t level_ = 0;
    bool incomplete_ = false;
};
