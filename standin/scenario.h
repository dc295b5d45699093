// A scenario: a plain-text script of what a user and the host do around the plug-in, run against
// the loaded module, with a transcript of everything the plug-in did and asked of the host.
//
// One step a line; blank lines and lines starting with # are skipped. Names are the scenario's
// own for the objects it adds.
//   init | exit                 AC3DPluginInit (with the plug-in folder) | AC3DPluginExit
//   add NAME [PARENT]           a new object under PARENT (default: the world)
//   data NAME TEXT              NAME's data text becomes TEXT, the rest of the line; \n in it is
//                               a line end
//   mode N                      the select mode (0 objects, 1 groups, 2 vertices, 3 surfaces)
//   select [NAME...]            the selection becomes exactly these objects (reported)
//   command NAME [ARG...]       calls the plug-in's registered command, as the host's script would
//   undo | redo                 the host's Edit menu
//   scene                       prints every object: visible or hidden, selected, data text
//   history                     prints the undo list's step names
//
// The transcript (standard output) echoes each step as "> STEP", then what the plug-in printed,
// then what it asked of the host during the step: each tcl_command text, message and dialog, and
// the count of every host function it called (with Undoable's members). Texts are written with
// \n for a line end and \\ for a backslash, so that one record is one line.
#pragma once

#include <string>

namespace standin {

// Runs the scenario file at path against the loaded plug-in module (hostsim::plugin_module()). Returns
// true when every step ran; false with error ("FILE:LINE: reason") at the first that could not.
bool run_scenario(const std::string &path, std::string &error);

}  // namespace standin
