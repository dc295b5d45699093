// Showing, hiding and unselecting lists of objects: what every step that shows or hides does to
// each object, in one place. A hidden object leaves the selection.
#pragma once

#include "host/host.h"

// Shows (show) or hides every object of objects (a host list), in list order; each hidden one
// also leaves the selection, unless keep_selection (the undo of a show, which hides again what it
// showed and leaves the selection as it is).
void show_objects(List *objects, bool show, bool keep_selection = false);

// Takes every object of objects (a host list) out of the selection, in list order.
void unselect_objects(List *objects);
