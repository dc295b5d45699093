# The state of the hangar scene shown in the README's picture: the layers read back from the
# markers and named, the aircraft moved into layer 2, the ground equipment into layer 4 and
# locked, a layer state saved and picked, the wings and the floor selected (so the rows of layers
# 1 and 2 are marked) and their layers isolated from the panel, which hides the lamps, the ground
# equipment and the objects in no layer (the doors, the notes board, the visiting glider) and
# says so. The view looks in through the open front.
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
voklayer_lock 4 1
voklayer_savestate "Lamps off"
host::select [object {left wing}] [object {right wing}] [object floor]
# Once the panel is made (it opens after this script): the state's name in the states bar, and
# Isolate selected pressed.
after 300 {
    .layer.states.name set "Lamps off"
    .layer.isolatesel invoke
}
# The camera of the view (view.tcl): in front of the doors, a little to the left and above.
set ::hostgui::view::target {0 2.5 3}
set ::hostgui::view::yaw -0.35
set ::hostgui::view::pitch 0.25
set ::hostgui::view::distance 64
::hostgui::view::redraw
