// Keeping the members of locked layers out of the selection: a selection-changed callback of its
// own, registered while any layer is locked (a lock line in the root object's data text).
#pragma once

// Registers the callback when a layer is locked now and it is not registered, removes it when
// none is; also, when removing is all, at exit (stop true).
void update_lock_filter(bool stop = false);

// True while the callback is registered.
bool lock_filter_on();

// Unselects every selected member of a locked layer now, and says how many in the status line.
void filter_locked_members();

// Runs the filter if a selection change came while an undo record ran (see StepRun): called when
// the record reports what it changed.
void filter_if_due();
