// A selection-changed callback of the plug-in's, registered with the host at most once.
#pragma once

#include "host/host.h"

class SelectionCallback {
public:
    explicit constexpr SelectionCallback(SelectionChangedCallback callback) : callback_(callback) {}

    // Registers the callback with the host or removes it; nothing when it is so already.
    void set(bool on) {
        if (on == on_)
            return;
        if (on)
            ac_add_selection_changed_callback(callback_, 0);
        else
            ac_remove_selection_changed_callback(callback_);
        on_ = on;
    }
    bool on() const { return on_; }

private:
    SelectionChangedCallback callback_;
    bool on_ = false;
};
