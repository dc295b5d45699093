// The plug-in's selection-changed callbacks and when the host calls them.
//
// Default (deferred) mode: a change made while a batch is open (a plug-in command runs, or one
// host operation such as an undo is under way) is reported once, when the outermost batch
// closes; a change outside any batch is reported at once. Sync mode: every change is reported
// at once, from inside the function that made it, re-entering the plug-in if need be.
//
// Either way, a change a callback makes while the callbacks run is reported after they all ran,
// unless re-entrant dispatch is on: then it calls them all again at once, from inside the
// callback that made it, up to kMaxReentrantDepth dispatches deep.
#pragma once

#include <cstddef>
#include <vector>

#include "host/host.h"

namespace hostsim {

class Notifications {
public:
    // Registers a callback; the same function registered twice is called twice (the host keeps
    // what the plug-in asked for, so a double registration shows). Nothing is owned.
    void add(SelectionChangedCallback callback, int flags);
    // Drops the latest registration of callback; returns false when it was not registered.
    bool remove(SelectionChangedCallback callback);
    std::size_t count() const { return callbacks_.size(); }
    // Forgets every callback and anything pending (at shut-down, before the module goes).
    void clear();

    bool sync() const { return sync_; }
    void set_sync(bool sync) { sync_ = sync; }
    bool reentrant() const { return reentrant_; }
    void set_reentrant(bool reentrant) { reentrant_ = reentrant; }

    // How deep re-entrant dispatches may nest; a change reported deeper is dropped with a message
    // on standard error (a callback that changes the selection whenever told of a change would
    // otherwise recurse until the stack runs out).
    static constexpr int kMaxReentrantDepth = 16;

    // The selection changed: report it now or when the open batch closes.
    void report_change();

    // How many batches are open; non-zero while a plug-in command runs.
    int batch_depth() const { return batch_depth_; }

    // Changes made during a Batch's life are reported once at its end (deferred mode).
    class Batch {
    public:
        explicit Batch(Notifications &notifications);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Notifications &notifications_;
    };

    // How many times the callbacks were dispatched (each dispatch calls every callback once).
    std::size_t dispatch_count() const { return dispatch_count_; }

private:
    struct Registration {
        SelectionChangedCallback callback;
        int flags;
    };

    void dispatch();

    std::vector<Registration> callbacks_;
    bool sync_ = false;
    bool reentrant_ = false;
    int dispatch_depth_ = 0;  // dispatches under way, nested when re-entrant
    int batch_depth_ = 0;
    bool pending_ = false;
    bool dispatching_ = false;
    std::size_t dispatch_count_ = 0;
};

}  // namespace hostsim
