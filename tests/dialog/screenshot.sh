#!/bin/sh
# Opens the layers dialog under a private X server, with stand-in plug-in commands that fill
# the counts, and writes a PNG picture of the window to the path given.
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

set sample {12 0 5 231 0 0 1 0 48 3}
proc voklayer_refreshlayerlist {} {
    for {set i 0} {$i < 10} {incr i} {
        .layer.frm$i.txtobjs$i configure -text [lindex $::sample $i]
    }
}
foreach name {
    move show hide select deselect usedata clear register_callback unregister_callback
    isolate showall rename selectionmarks lock savestate restorestate deletestate
    isolateselection
} {
    proc voklayer_$name {args} {}
}
set ::layer::usedata 1
foreach {i state name} {
    0 shown Hangar 2 shown Aircraft 3 shown "Ground crew" 6 hidden Lights 8 shown Wings 9 hidden Spare
} {
    set ::layer::state($i) $state
    set ::layer::name($i) $name
}
set ::layer::selected(8) 1
set ::layer::locked(3) 1
set ::layer::locked(9) 1
set ::layer::states {{Wings only} {Ground crew at work}}

layer_dialog
update
after 300
update
exec import -window [winfo id .layer] $output
puts "[winfo width .layer]x[winfo height .layer] -> $output"
destroy .
TCL
