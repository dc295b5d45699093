// The module layer.p. Its code is the whole of layer_core (entry points, commands, layers);
// this file only gives the module target a source of its own.
#include "host/plugin_entry.h"
