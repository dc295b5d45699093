// The run of a script command, and the refresh that waits for it to end.
#pragma once

// Marks a script command's run (scopes nest: a command may run another through Tcl). A host may
// report selection changes from inside the host functions an action calls; a refresh asked for
// meanwhile would free the node the action is walking, so it waits, and the outermost scope runs
// it when the command ends, still inside the scope.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;
};

// True while a script command (or a refresh the watcher started) runs.
bool command_running();

// Asks for a refresh of the layers once the running command ends.
void refresh_when_command_ends();
