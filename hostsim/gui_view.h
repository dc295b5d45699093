// The Tcl side of the window's 3D view (view.tcl draws it on a canvas): commands that hand the
// script the projected scene, computed in C++ from the scene itself, so that a redraw costs the
// script one command and the canvas items it makes.
#pragma once

struct Tcl_Interp;

namespace hostsim {

// Creates, in the interpreter:
//   ::hostgui::view_frame WIDTH HEIGHT TX TY TZ YAW PITCH DISTANCE MAX
//       the scene as the camera (view_projection.h) sees it, at most MAX surfaces: a list
//       {IN_VIEW DRAWN LIGHTS ITEMS}, ITEMS a flat list of KIND ID FILL EDGE SELECTED COORDS per
//       item, farthest first: KIND polygon, line or light (COORDS its one point); FILL and EDGE
//       #rrggbb; COORDS integer pixels x y x y ...
//   ::hostgui::view_bounds   {X Y Z RADIUS} around what is drawn, or an empty list
//   ::hostgui::view_forget   drops the shapes read so far (the scene was replaced)
// The commands keep their shape cache in this file; nothing is owned by the interpreter.
void register_view_commands(Tcl_Interp *interp);

}  // namespace hostsim
