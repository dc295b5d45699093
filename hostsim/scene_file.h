// Loading and saving the session's scene as an .ac file: the bridge between the file format
// (ac_format.h) and the scene model. Knows nothing of Tcl.
#pragma once

#include <string>

namespace hostsim {

// host::load: replaces the scene with the file's, clears the selection and the undo history, and
// reports the selection change once, after the new scene is in place. A file that cannot be read
// or parsed leaves everything as it was; error says "FILE: reason" or "FILE:LINE: reason". The
// deviations the reader tolerated are printed on standard error, one line each, and kept in
// session().load_warnings (host::warnings).
bool load_scene(const std::string &path, std::string &error);

// host::save: writes the scene atomically. A scene loaded and saved unchanged is reproduced byte
// for byte. On failure the file that was there is untouched and error says why.
bool save_scene(const std::string &path, std::string &error);

}  // namespace hostsim
