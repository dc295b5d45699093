# The state of the hangar scene shown in the README's picture: the layers read back from the
# markers and named, the aircraft moved into layer 2, the ground equipment into layer 4, the lamps
# hidden, the hangar's structure locked, a layer state saved and picked, and the aircraft's wings
# selected (so layer 2's row is marked); the view looks in through the open doors.
proc object {name} {
    lindex [host::find $name] 0
}
voklayer_refreshlayerlist
voklayer_usedata 1
set ::layer::usedata 1
host::select [object aircraft]
voklayer_move 2
host::select [object {ground equipment}]
voklayer_move 4
voklayer_hide 3
voklayer_rename 1 "Hangar structure"
voklayer_rename 2 "Aircraft"
voklayer_rename 3 "Lights"
voklayer_rename 4 "Ground equipment"
voklayer_lock 1 1
voklayer_savestate "Lamps off"
# The state's name in the states bar, once the dialog is made (it opens after this script).
after 300 {.layer.states.name set "Lamps off"}
host::select [object {left wing}] [object {right wing}]
# The camera of the view (view.tcl): in front of the doors, a little to the left and above.
set ::hostgui::view::target {0 2.5 3}
set ::hostgui::view::yaw -0.35
set ::hostgui::view::pitch 0.25
set ::hostgui::view::distance 54
::hostgui::view::redraw
