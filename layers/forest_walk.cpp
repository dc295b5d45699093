// The depth-first walk with a stack of its own.
#include "layers/forest_walk.h"

#include <cstdlib>
#include <cstring>

ForestWalk::ForestWalk(List *roots) : inline_stack_{}, stack_(inline_stack_) {
    push(roots);
}

ForestWalk::~ForestWalk() {
    if (stack_ != inline_stack_)
        std::free(stack_);
}

void ForestWalk::push(List *list) {
    if (list == nullptr)
        return;
    // When the stack is full it doubles, say from 32 slots to 64; if malloc fails, the list is not
    // pushed, so that whole subtree is skipped and the walk is marked incomplete.
    if (depth_ == capacity_) {
        const std::size_t capacity = capacity_ * 2;
        // The stack holds list pointers, so a pointer's size is the element size.
        // NOLINTNEXTLINE(bugprone-sizeof-expression)
        auto *grown = static_cast<List **>(std::malloc(capacity * sizeof stack_[0]));
        if (grown == nullptr) {
            incomplete_ = true;
            return;
        }
        std::memcpy(grown, stack_, depth_ * sizeof stack_[0]);  // NOLINT(bugprone-sizeof-expression)
        if (stack_ != inline_stack_)
            std::free(stack_);
        stack_ = grown;
        capacity_ = capacity;
    }
    stack_[depth_++] = list;
}

HostObject *ForestWalk::next() {
    while (depth_ > 0) {
        // Each entry is the next unvisited node of its list; writing through this reference moves
        // that level on.
        List *&position = stack_[depth_ - 1];
        if (position == nullptr) {
            --depth_;
            continue;
        }
        auto *object = static_cast<HostObject *>(position->data);
        // Advanced before push, because push may move the stack to a new block and leave position
        // dangling.
        position = position->next;
        // Taken before the children are pushed, so a root reports 1.
        level_ = depth_;
        push(ac_object_get_childrenlist(object));
        return object;
    }
    return nullptr;
}
