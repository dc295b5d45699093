// The selection watcher, the refresh it runs, and the dialog's count labels.
#pragma once

class LayerTable;

// Registers the watcher with the host once; later calls do nothing until it is unregistered.
void register_watcher();

// Removes the watcher from the host if it is registered.
void unregister_watcher();

// Purges dead members, rebuilds the layers from the markers in the scene and updates the
// counts. What the refresh command runs, and the watcher when the top-level count changed.
void refresh_layers();

// Writes the ten member counts into the dialog's labels (whether the dialog is open or not).
void update_counts(const LayerTable &table);

// Marks a script command's run. A host may report selection changes from inside the host
// functions an action calls; a refresh asked for meanwhile would free the node the action is
// walking, so the watcher only notes it, and the outermost scope runs it when the command ends.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;
};
