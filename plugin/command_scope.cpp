// The command scope and the deferred refresh.
#include "plugin/command_scope.h"

#include "plugin/dialog_updates.h"
#include "plugin/refresh.h"

namespace {

// How many command scopes are open.
int command_depth = 0;
bool refresh_due = false;

}  // namespace

CommandScope::CommandScope() {
    ++command_depth;
}

CommandScope::~CommandScope() {
    // The deferred refresh runs inside the scope still, so that nothing it causes nests another.
    if (command_depth == 1 && refresh_due) {
        refresh_due = false;
        refresh_layers();
    }
    // Whatever the command changed, the dialog shows it.
    if (command_depth == 1)
        publish_after_command();
    --command_depth;
}

bool command_running() {
    return command_depth > 0;
}

void refresh_when_command_ends() {
    refresh_due = true;
}
