// What the dialog shows of the plug-in's state, set in the host's interpreter by the plug-in
// each time that state may have changed, so the window never disagrees with it:
//   ::layer::state(i)     shown, hidden or empty: the layer's switch; (none) the switch of the
//                         objects in no layer
//   ::layer::nolayer      how many objects are in no layer
//   ::layer::isolated     the isolated layer's number, selection (the selection's layers), or empty
//   ::layer::name(i)      the layer's name, empty for none (kept in the root's data text)
//   ::layer::usedata      1 while the use-data switch is on, else 0
//   ::layer::auto         1 while the watcher is registered, else 0
//   ::layer::locked(i)    1 while layer i is locked (a line in the root's data text), else 0
//   ::layer::states       the names of the saved layer states, a list in their lines' order
//   ::layer::message      the last message the plug-in showed the user (set at each one)
// (::layer::selected(i) is the selection marks', see selection_marks.h.)
//
// Each is set only when it differs from what the plug-in set last, so that a command that changes
// none of them evaluates nothing more. Until first set, the dialog takes a missing variable as
// empty (0 for the flags), which is what the plug-in would set.
#pragma once

// Which of them there are; see publish().
enum class DialogState { kSwitches, kFlags, kNames, kMarks, kLocks, kStates, kCount };

// Evaluates command (which sets the variables of state) unless it is the one evaluated last for
// state; always when force is true. The plug-in keeps a copy of the last one of each.
void publish(DialogState state, const char *command, bool force = false);

// Forgets what was set, so that the next publish of everything sets it all again (the dialog was
// opened, perhaps in a new interpreter state). Frees the copies.
void forget_published();

// The switches (empty while there is no table), and the use-data and watcher flags; force: even
// when unchanged.
void publish_switches(bool force = false);

// The names, read from the root object's data text. Names are data: each is quoted so that it
// arrives exactly as it stands and nothing in it runs.
void publish_names(bool force = false);

// Everything kept in the root object's data text: the names, the locks and the layer states.
void publish_root_text(bool force = false);

// A message the plug-in showed the user: set every time, even when it is the same text again.
void publish_message(const char *text);
