// The selection watcher: rebuilds the layers when the number of top-level objects changed.
#pragma once

// Registers the watcher with the host once; later calls do nothing until it is unregistered.
void register_watcher();

// Removes the watcher from the host if it is registered.
void unregister_watcher();

// True while the watcher is registered.
bool watcher_is_registered();
