#!/usr/bin/env bash
# The demo: the plug-in loaded in hostsim on the bundled hangar scene. With a display, the
# window opens with the layers dialog; without one, a short scripted tour prints what happens.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${DISPLAY:-}" ] && [ -z "${LAYER_DEMO_TOUR:-}" ]; then
    exec build/hostsim --gui --eval layer_dialog examples/hangar.ac
fi
echo "No display: a scripted tour of the plug-in on examples/hangar.ac (set DISPLAY for the window)."
exec build/hostsim --script examples/tour.tcl
