// The actions that change only the plug-in's lines of the root object's data text (root_lines.h):
// naming a layer, locking or unlocking it, and the layer states. Each is one step of the host's
// undo history, or nothing at all when it would change nothing.
#pragma once

#include "layers/layer_table.h"

// Names the layer (0..9; others: nothing); an empty name removes its name. The name is cleaned
// (name_cleaning.h). "Rename layer".
void rename_layer(int layer, const char *typed_name);

// Locks (lock true) or unlocks the layer (0..9; others: nothing); the state it has already:
// nothing. Locking ends table's isolation and takes the layer's members out of the selection.
// "Lock layer", "Unlock layer".
void lock_layer(const LayerTable &table, int layer, bool lock);

// Layer states: every layer's switch (from table) and lock under a name, cleaned as a layer name
// is. Saving a state as it is already changes nothing; restoring or deleting an unknown name says
// so and records nothing. "Save layer state", "Restore layer state", "Delete layer state".
void save_layer_state(const LayerTable &table, const char *typed_name);
void restore_layer_state(LayerTable &table, const char *typed_name);
void delete_layer_state(const char *typed_name);
