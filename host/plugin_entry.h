// The four functions every plug-in exports, unmangled; the host finds them by name.
#pragma once

#include "host/host.h"

extern "C" {

// Returns 0 when the plug-in is ready, 1 when it refuses this host. The host keeps record.
PLUGIN_API int AC3DPluginInit(PluginInitRecord *record);

// Releases what the plug-in holds. Always returns 0.
PLUGIN_API int AC3DPluginExit(void);

// Constant texts owned by the plug-in: never free them.
PLUGIN_API const char *AC3DPluginAbout(void);
PLUGIN_API const char *AC3DPluginInfo(void);

}  // extern "C"
