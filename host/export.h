// Export and import markers: the one place where the platforms differ.
//
// HOST_API marks what the host program provides and the plug-in imports; PLUGIN_API marks the
// plug-in's own entry points, which the host looks up by name.
#pragma once

#if defined(_WIN32)
#if defined(HOST_EXPORTS_FROM_DEF_FILE)
// A host program whose export list is a definition file (the Windows stand-in host): nothing is
// marked, so parts compiled for different C++ ABIs see the same plain declarations.
#define HOST_API
#elif defined(HOST_BUILDING_HOST)
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __declspec(dllimport)
#endif
#define PLUGIN_API __declspec(dllexport)
#else
#define HOST_API __attribute__((visibility("default")))
#define PLUGIN_API __attribute__((visibility("default")))
#endif
