// The layer table as a command or a refresh fetches it.
#pragma once

class LayerTable;

// get_instance() for a command or a refresh. When the table cannot be made, the user is told
// that memory ran out and null is returned (the command then does nothing). A table whose scene
// the host has visibly replaced forgets its members first (LayerTable::forget_replaced_scene).
LayerTable *table_for_command();
