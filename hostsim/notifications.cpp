#include "hostsim/notifications.h"

#include <cstdio>

#include "hostsim/plugin_call.h"

namespace hostsim {

namespace {

// A callback that changes the selection each time it is told about a change would make the
// host loop for ever; after this many rounds in a row the host gives up and says so.
constexpr int kMaxDispatchRounds = 64;

}  // namespace

void Notifications::add(SelectionChangedCallback callback, int flags) {
    if (!callback)
        return;
    callbacks_.push_back({callback, flags});
}

bool Notifications::remove(SelectionChangedCallback callback) {
    for (auto it = callbacks_.rbegin(); it != callbacks_.rend(); ++it) {
        if (it->callback == callback) {
            callbacks_.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void Notifications::clear() {
    callbacks_.clear();
    pending_ = false;
}

void Notifications::report_change() {
    // A callback's change, re-entrant: at once, whatever batch is open.
    if (reentrant_ && dispatching_) {
        dispatch();
        return;
    }
    if (!sync_ && batch_depth_ > 0) {
        pending_ = true;
        return;
    }
    dispatch();
}

Notifications::Batch::Batch(Notifications &notifications) : notifications_(notifications) {
    ++notifications_.batch_depth_;
}

Notifications::Batch::~Batch() {
    if (--notifications_.batch_depth_ > 0 || !notifications_.pending_)
        return;
    notifications_.dispatch();
}

void Notifications::dispatch() {
    // A change made by a callback while the callbacks run is reported after they all ran,
    // not by calling them again from inside one of them; unless re-entrant.
    if (dispatching_ && !reentrant_) {
        pending_ = true;
        return;
    }
    if (dispatch_depth_ >= kMaxReentrantDepth) {
        std::fprintf(stderr,
                     "hostsim: the selection-changed callbacks re-entered %d deep, each changing the "
                     "selection again; this change is not reported\n",
                     dispatch_depth_);
        return;
    }
    const bool outermost = !dispatching_;
    dispatching_ = true;
    ++dispatch_depth_;
    int round = 0;
    do {
        pending_ = false;
        ++dispatch_count_;
        // A callback may unregister itself or others: call only those still registered.
        const std::vector<Registration> snapshot = callbacks_;
        for (const Registration &registration : snapshot) {
            bool still_registered = false;
            for (const Registration &current : callbacks_)
                still_registered = still_registered || current.callback == registration.callback;
            if (!still_registered)
                continue;
            PluginCallScope scope;
            registration.callback();
        }
    } while (pending_ && ++round < kMaxDispatchRounds);
    if (pending_) {
        std::fprintf(stderr,
                     "hostsim: the selection-changed callbacks keep changing the selection; "
                     "stopped after %d rounds\n",
                     kMaxDispatchRounds);
        pending_ = false;
    }
    --dispatch_depth_;
    if (outermost)
        dispatching_ = false;
}

}  // namespace hostsim
