// hostsim's windowed mode (--gui): Tk in the host's interpreter, the main window of gui.tcl, and
// the event loop. The window sees the scene only through the host:: commands; this file only
// tells it when to look again and lets it show the plug-in's modal dialogs.
#pragma once

#include <string>

namespace hostsim {

// Loads Tk into the running interpreter (start_interpreter first) and builds the main window,
// then asks the bridge to tell it of every change. False with error when Tk cannot start
// (no display, say); nothing of the window is then left behind.
bool start_window(std::string &error);

// The scene now in the window came from path (the SCENE of the command line): it names the
// window. The text is copied.
void set_window_scene_file(const std::string &path);

// Brings everything on screen and up to date, as before a script runs.
void update_window();

// Runs events until the main window is closed or host::quit is asked for.
void run_window();

}  // namespace hostsim
