// The command scope and the work that waits for it.
#include "plugin/command_scope.h"

namespace {

// How many command scopes are open.
int command_depth = 0;

// The work waiting for the command to end; there are only a few kinds of it.
constexpr int kMaxWaiting = 4;
void (*waiting[kMaxWaiting])() = {};
int waiting_count = 0;

void (*command_end)() = nullptr;

}  // namespace

CommandScope::CommandScope() {
    ++command_depth;
}

CommandScope::~CommandScope() {
    // The waiting work runs inside the scope still, so that nothing it causes nests another; work
    // it asks for runs too, after it.
    if (command_depth == 1) {
        for (int at = 0; at < waiting_count; ++at)
            waiting[at]();
        waiting_count = 0;
        // Whatever the command changed, the dialog shows it.
        if (command_end != nullptr)
            command_end();
    }
    --command_depth;
}

bool command_running() {
    return command_depth > 0;
}

void when_command_ends(void (*work)()) {
    for (int at = 0; at < waiting_count; ++at) {
        if (waiting[at] == work)
            return;
    }
    if (waiting_count < kMaxWaiting)
        waiting[waiting_count++] = work;
}

void set_command_end(void (*finish)()) {
    command_end = finish;
}
