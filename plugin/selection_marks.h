// Which layers hold the selection, for the dialog: ::layer::selected(i) is 1 when a selected
// object is a member of layer i, and 0 otherwise. Kept while the dialog is open, through a
// selection-changed callback of its own, apart from the refresh watcher.
#pragma once

// Registers (on) or removes (off) the marks' callback; on also publishes the marks at once.
void set_selection_marks(bool on);
bool selection_marks_on();

// Sets ::layer::selected(0..9) from the current selection. Linear in the selected objects.
void publish_selection_marks(bool force = false);
