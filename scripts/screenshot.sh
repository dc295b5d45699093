#!/bin/sh
# A picture of a 1366x768 screen with hostsim's window and the layers panel open beside it on a
# scene, for the README.
#   scripts/screenshot.sh OUTPUT.png [SCENE.ac [SETUP.tcl]]
# Without a scene it builds a small hangar: groups, objects in layers, one layer hidden. With a
# scene, SETUP.tcl (if given) runs first, to put the scene in the state to be shown.
# Runs build/hostsim (or $HOSTSIM) under a private X server. Needs xvfb-run and ImageMagick's
# import (Debian: xvfb xauth imagemagick).
set -eu
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 OUTPUT.png [SCENE.ac [SETUP.tcl]]" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
hostsim=${HOSTSIM:-$root/build/hostsim}
absolute() {
    case $1 in
        /*) echo "$1" ;;
        *) echo "$(pwd)/$1" ;;
    esac
}
output=$(absolute "$1")
scene=
setup=
if [ $# -ge 2 ]; then
    scene=$(absolute "$2")
    [ -r "$scene" ] || { echo "$0: cannot read $scene" >&2; exit 2; }
fi
if [ $# -eq 3 ]; then
    setup=$(absolute "$3")
    [ -r "$setup" ] || { echo "$0: cannot read $setup" >&2; exit 2; }
fi
[ -x "$hostsim" ] || { echo "$0: no $hostsim; build first (or set HOSTSIM)" >&2; exit 2; }
command -v import >/dev/null || { echo "$0: ImageMagick's import is missing (apt-get install imagemagick)" >&2; exit 2; }

script=$(mktemp)
log=$(mktemp)
trap 'rm -f "$script" "$log"' EXIT
cat > "$script" <<'TCL'
# A hangar of the kind the plug-in is made for, when no scene was given.
proc build {parent tree} {
    foreach {name children} $tree {
        set id [host::add $parent $name [expr {[llength $children] ? 2 : 1}]]
        set ::id($name) $id
        build $id $children
    }
}
proc move {layer args} {
    host::select {*}[lmap name $args {set ::id($name)}]
    voklayer_move $layer
}
if {[llength [host::objects]] == 0} {
    build [host::world] {
        hangar {floor {} walls {} roof {} {door left} {} {door right} {}}
        aircraft {fuselage {} {wing left} {} {wing right} {} tail {} {landing gear} {}}
        {ground crew} {tug {} {fuel truck} {} ladder {}}
        lights {{lamp 1} {} {lamp 2} {} {lamp 3} {}}
        {sun} {}
    }
    host::type $::id(sun) 3
    voklayer_usedata 1
    set ::layer::usedata 1
    move 1 hangar
    move 2 aircraft
    move 3 {ground crew}
    move 4 lights
    voklayer_hide 4
    host::select $::id(fuselage) {*}[lmap n {{wing left} {wing right} tail} {set ::id($n)}]
} elseif {$::env(SCREENSHOT_SETUP) ne ""} {
    source $::env(SCREENSHOT_SETUP)
}
layer_dialog
# A private X server has no window manager to frame the windows: a thin line stands in for it.
foreach window {. .layer} {
    $window configure -highlightthickness 1 -highlightbackground #8c8c8c -highlightcolor #8c8c8c
}
update
# A laptop's screen: the panel at its opening size on the right, the host's window filling the
# rest, so that the panel hides neither the outliner nor the view.
set gap 6
set panel_width [winfo reqwidth .layer]
set host_width [expr {[winfo screenwidth .] - $panel_width - 3 * $gap}]
wm geometry . ${host_width}x[expr {[winfo screenheight .] - 2 * $gap}]+$gap+$gap
wm geometry .layer +[expr {2 * $gap + $host_width}]+$gap
# The pointer (the screen's middle at start) would light up whatever button it rests on.
event generate . <Motion> -warp 1 -x [expr {[winfo screenwidth .] - [winfo rootx .] - 2}] \
    -y [expr {[winfo screenheight .] - [winfo rooty .] - 2}]
update
after 400
update
exec import -window root $::env(SCREENSHOT_OUTPUT)
host::quit 0
TCL

if ! SCREENSHOT_OUTPUT=$output SCREENSHOT_SETUP=$setup HOSTSIM_AUTODIALOGS=1 \
    xvfb-run -a -s "-screen 0 1366x768x24 -wr" "$hostsim" --gui --script "$script" ${scene:+"$scene"} \
    >/dev/null 2>"$log"; then
    cat "$log" >&2
    exit 1
fi
echo "$output"
