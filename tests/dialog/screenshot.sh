#!/bin/sh
# Opens the layers panel under a private X server, with stand-in plug-in commands that fill
# the counts, presses one row's Move here, and writes a PNG picture of the window to the path
# given.
#   tests/dialog/screenshot.sh /tmp/layers.png
# Needs xvfb-run and ImageMagick's import (Debian: xvfb xauth imagemagick). $TCLSH, when set,
# is the command that runs another Tcl/Tk's tclsh (such as build-tk/8.4/install/bin/tclsh8.4).
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 OUTPUT.png" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../layer.tcl"
output=$1
case $output in
    /*) ;;
    *) output="$(pwd)/$output" ;;
esac

# shellcheck disable=SC2086
xvfb-run -a -s "-screen 0 1280x800x24" ${TCLSH:-tclsh} /dev/stdin "$script" "$output" <<'TCL'
set script [lindex $argv 0]
set output [lindex $argv 1]
package require Tk
wm withdraw .
source $script

set sample {12 6 5 231 0 0 1 0 48 3}
set none_count 9
proc voklayer_refreshlayerlist {} {
    for {set i 0} {$i < 10} {incr i} {
        .layer.frm$i.txtobjs$i configure -text [lindex $::sample $i]
    }
    .layer.frmnone.count configure -text $::none_count
}
# Moving the selection says so, as the plug-in does.
proc voklayer_move {i} {
    set ::layer::message "layer : moved 4 objects to layer $i"
    lset ::sample $i [expr {[lindex $::sample $i] + 4}]
    incr ::none_count -4
    voklayer_refreshlayerlist
}
foreach name {
    show hide select deselect usedata clear register_callback unregister_callback
    isolate showall rename selectionmarks lock savestate restorestate deletestate
    isolateselection nolayer
} {
    proc voklayer_$name {args} {}
}
set ::layer::usedata 1
foreach {i state name} {
    0 shown Hangar 1 hidden Lights 2 shown Aircraft 3 shown "Ground crew at the far end of the apron"
    8 shown Wings 9 hidden Spare
} {
    set ::layer::state($i) $state
    set ::layer::name($i) $name
}
set ::layer::state(none) shown
set ::layer::selected(2) 1
set ::layer::locked(3) 1
set ::layer::locked(9) 1
set ::layer::states {{Wings only} {Ground crew at work}}

layer_dialog
update
.layer.frm2.move invoke
update
after 300
update
exec import -window [winfo id .layer] $output
puts "[winfo width .layer]x[winfo height .layer] -> $output"
destroy .
TCL
