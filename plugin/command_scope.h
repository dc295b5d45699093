// The run of a script command, and the work that waits for it to end.
#pragma once

// Marks a script command's run (scopes nest: a command may run another through Tcl). A host may
// report selection changes from inside the host functions an action calls; work asked for
// meanwhile (a refresh that would free the node the action is walking, the locked layers'
// filter) waits, and the outermost scope runs it when the command ends, still inside the scope,
// then what every command ends with.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;
};

// True while a script command (or a refresh the watcher started) runs.
bool command_running();

// Asks for work to run once the running command ends: each piece of work once however often it
// is asked for, in the order first asked.
void when_command_ends(void (*work)());

// What every command ends with, after the work it waited for (set at initialisation; null: nothing).
void set_command_end(void (*finish)());
