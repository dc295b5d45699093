# hostsim's window, continued: the 3D view of the scene beside the outliner. hostsim evaluates
# this file right after gui.tcl; ::hostgui::build makes the view (::hostgui::view::build) and
# every ::hostgui::refresh redraws it, so the view follows every change as the outliner does.
#
# The projection is hostsim's own command ::hostgui::view_frame (gui_view.h): it walks the
# scene, places, shades, clips and sorts the surfaces in C++ and hands back pixels, farthest
# first; this file only makes the canvas items, a painter's picture.
#
# Widgets, for tests and scripts:
#   .view.canvas    the view. One item per surface or light drawn, tagged o<ID> (ID the object's
#                   id) and its kind (polygon, line or light); the items of a selected object, or
#                   of any object inside a selected group, also "selected", outlined in the
#                   highlight colour. Hidden objects, and everything inside a hidden group, have
#                   no items.
#   .view.bar.fit   the Fit button (also View > Fit, and the F key): frames what is drawn
#   .menubar.view   the View menu
#   .status.view    how many surfaces the view draws, and when the bound cut them, of how many
# Controls: drag with the left button to orbit, with the middle or right one (or shift and the
# left one) to pan; the wheel zooms; a click selects the object under the pointer (control-click
# adds it or takes it out), a click on nothing empties the selection.
# Settings:
#   ::hostgui::view::max_surfaces   the bound: at most this many surfaces are drawn (the largest
#                                   on screen); the status line says when it cuts
#   ::hostgui::view::drag_surfaces  the bound while the view is being dragged

namespace eval ::hostgui::view {
    # A canvas makes and draws an item in some 25 to 50 microseconds: 10,000 surfaces are a
    # redraw of about half a second. Past that the largest ones on screen are drawn.
    variable max_surfaces 10000
    variable drag_surfaces 2500
    variable highlight #ff7a00
    variable background #3b4350

    variable canvas .view.canvas
    # The camera: it looks at target from distance, yaw radians around the vertical (y) axis
    # and pitch radians above the horizon. Kept in step with view_projection.h.
    variable target {0 0 0}
    variable yaw -0.4
    variable pitch 0.3
    variable distance 50
    variable field_of_view 0.7853981633974483
    # Frame the scene at the next redraw: at start and after every new or loaded scene.
    variable fit_pending 1
    # While a button is down: {button x y moved}; moved once it went past a few pixels.
    variable press {}
    variable redraw_pending 0
    # The last frame: {in-view drawn lights bound}.
    variable last {}
}

proc ::hostgui::view::build {parent} {
    variable canvas
    variable background
    ttk::frame $parent
    ttk::frame $parent.bar
    ttk::button $parent.bar.fit -text Fit -width 6 -command ::hostgui::view::fit
    ttk::label $parent.bar.help -anchor w -foreground #5a5a5a \
        -text "drag: orbit   shift-drag: pan   wheel: zoom   click: select"
    pack $parent.bar.fit -side left
    pack $parent.bar.help -side left -padx 8 -fill x -expand 1
    canvas $canvas -background $background -highlightthickness 0 -width 600 -height 400 \
        -cursor fleur
    pack $parent.bar -side top -fill x -pady {0 2}
    pack $canvas -side top -fill both -expand 1

    bind $canvas <Configure> ::hostgui::view::schedule_redraw
    bind $canvas <ButtonPress-1> {::hostgui::view::pressed 1 %x %y %s}
    bind $canvas <ButtonPress-2> {::hostgui::view::pressed 2 %x %y %s}
    bind $canvas <ButtonPress-3> {::hostgui::view::pressed 3 %x %y %s}
    bind $canvas <Motion> {::hostgui::view::moved %x %y %s}
    bind $canvas <ButtonRelease> {::hostgui::view::released %x %y %s}
    bind $canvas <Button-4> {::hostgui::view::zoom 1}
    bind $canvas <Button-5> {::hostgui::view::zoom -1}
    bind $canvas <MouseWheel> {::hostgui::view::zoom [expr {%D > 0 ? 1 : -1}]}
    bind . <Key-f> ::hostgui::view::fit
    bind . <Key-F> ::hostgui::view::fit

    set m .menubar.view
    menu $m
    .menubar insert Tools cascade -label View -underline 0 -menu $m
    $m add command -label Fit -underline 0 -accelerator F -command ::hostgui::view::fit

    ttk::label .status.view -anchor e
    pack .status.view -side right -padx {0 16} -before .status.message
}

# ---------------------------------------------------------------------------------------------
# Drawing.

# Called by ::hostgui::refresh, when idle after every change.
proc ::hostgui::view::refresh {} {
    ::hostgui::view::redraw
}

# A new or loaded scene: its objects reuse the old ones' ids, so the shapes read so far go, and
# the camera frames the new scene.
proc ::hostgui::view::scene_replaced {} {
    variable fit_pending
    ::hostgui::view_forget
    set fit_pending 1
}

proc ::hostgui::view::schedule_redraw {{bound {}}} {
    variable redraw_pending
    if {$redraw_pending} {
        return
    }
    set redraw_pending 1
    after idle [list ::hostgui::view::redraw $bound]
}

# Draws the scene anew, at most bound surfaces (default max_surfaces).
proc ::hostgui::view::redraw {{bound {}}} {
    variable canvas
    variable redraw_pending
    variable fit_pending
    variable max_surfaces
    variable target
    variable yaw
    variable pitch
    variable distance
    variable highlight
    variable last
    set redraw_pending 0
    if {![winfo exists $canvas]} {
        return
    }
    if {$bound eq ""} {
        set bound $max_surfaces
    }
    lassign [::hostgui::view::size] width height
    if {$fit_pending} {
        ::hostgui::view::frame_scene
    }
    lassign [::hostgui::view_frame $width $height {*}$target $yaw $pitch $distance $bound] \
        in_view drawn lights items
    $canvas delete all
    foreach {kind id fill edge selected coords} $items {
        set tags [list o$id $kind]
        if {$selected} {
            lappend tags selected
            set edge $highlight
        }
        switch -- $kind {
            polygon {
                $canvas create polygon $coords -fill $fill -outline $edge \
                    -width [expr {$selected ? 2 : 1}] -tags $tags
            }
            line {
                $canvas create line $coords -fill [expr {$selected ? $highlight : $fill}] \
                    -width [expr {$selected ? 2 : 1}] -tags $tags
            }
            light {
                lassign $coords x y
                $canvas create oval [expr {$x - 5}] [expr {$y - 5}] [expr {$x + 5}] [expr {$y + 5}] \
                    -fill $fill -outline [expr {$selected ? $highlight : "#6b5200"}] \
                    -width [expr {$selected ? 2 : 1}] -tags $tags
            }
        }
    }
    set last [list $in_view $drawn $lights $bound]
    ::hostgui::view::show_counts
}

# The canvas's size; before it is on screen, the size it asks for.
proc ::hostgui::view::size {} {
    variable canvas
    set width [winfo width $canvas]
    set height [winfo height $canvas]
    if {$width < 8 || $height < 8} {
        set width [winfo reqwidth $canvas]
        set height [winfo reqheight $canvas]
    }
    return [list $width $height]
}

proc ::hostgui::view::show_counts {} {
    variable last
    lassign $last in_view drawn lights bound
    set text "view: [::hostgui::view::count $drawn surface surfaces]"
    if {$drawn < $in_view} {
        set text "view: the largest $drawn of $in_view surfaces (bound $bound)"
    }
    if {$lights > 0} {
        append text ", [::hostgui::view::count $lights light lights]"
    }
    .status.view configure -text $text
}

proc ::hostgui::view::count {number one many} {
    return "$number [expr {$number == 1 ? $one : $many}]"
}

# ---------------------------------------------------------------------------------------------
# The camera.

proc ::hostgui::view::fit {} {
    variable fit_pending
    set fit_pending 1
    ::hostgui::view::redraw
}

# Puts the camera's target in the middle of what is drawn, far enough for all of it to show.
proc ::hostgui::view::frame_scene {} {
    variable fit_pending
    variable target
    variable distance
    variable field_of_view
    set fit_pending 0
    set bounds [::hostgui::view_bounds]
    if {![llength $bounds]} {
        return
    }
    lassign $bounds x y z radius
    if {!($radius > 0)} {
        set radius 1.0
    }
    set target [list $x $y $z]
    set distance [expr {$radius / sin($field_of_view / 2)}]
}

proc ::hostgui::view::zoom {direction} {
    variable distance
    set distance [expr {$direction > 0 ? $distance / 1.15 : $distance * 1.15}]
    ::hostgui::view::schedule_redraw
}

proc ::hostgui::view::orbit {dx dy} {
    variable yaw
    variable pitch
    set yaw [expr {$yaw - 0.01 * $dx}]
    set pitch [expr {max(-1.5, min(1.5, $pitch + 0.01 * $dy))}]
}

# Moves the target across the view by dx, dy pixels, so the scene follows the pointer.
proc ::hostgui::view::pan {dx dy} {
    variable target
    variable yaw
    variable pitch
    variable distance
    variable field_of_view
    lassign [::hostgui::view::size] width height
    set scale [expr {$distance * tan($field_of_view / 2) / (0.5 * min($width, $height))}]
    set sy [expr {sin($yaw)}]
    set cy [expr {cos($yaw)}]
    set sp [expr {sin($pitch)}]
    set cp [expr {cos($pitch)}]
    # The camera's right is (cos yaw, 0, -sin yaw); its up is (-sin pitch sin yaw, cos pitch,
    # -sin pitch cos yaw).
    lassign $target x y z
    set x [expr {$x - $scale * ($dx * $cy + $dy * $sp * $sy)}]
    set y [expr {$y + $scale * $dy * $cp}]
    set z [expr {$z + $scale * ($dx * $sy - $dy * $sp * $cy)}]
    set target [list $x $y $z]
}

# ---------------------------------------------------------------------------------------------
# The pointer.

proc ::hostgui::view::pressed {button x y state} {
    variable press
    variable canvas
    focus $canvas
    set press [list $button $x $y 0]
}

proc ::hostgui::view::moved {x y state} {
    variable press
    variable drag_surfaces
    if {![llength $press]} {
        return
    }
    lassign $press button x0 y0 moved
    if {!$moved && abs($x - $x0) + abs($y - $y0) < 4} {
        return
    }
    if {$button == 1 && !($state & 1)} {
        ::hostgui::view::orbit [expr {$x - $x0}] [expr {$y - $y0}]
    } else {
        ::hostgui::view::pan [expr {$x - $x0}] [expr {$y - $y0}]
    }
    set press [list $button $x $y 1]
    ::hostgui::view::schedule_redraw $drag_surfaces
}

proc ::hostgui::view::released {x y state} {
    variable press
    if {![llength $press]} {
        return
    }
    lassign $press button x0 y0 moved
    set press {}
    if {$moved} {
        # The whole picture again, with the full bound.
        ::hostgui::view::schedule_redraw
        return
    }
    if {$button == 1} {
        ::hostgui::view::click $x $y [expr {($state & 4) != 0}]
    }
}

# The object whose item is topmost under the pointer, or an empty string.
proc ::hostgui::view::object_at {x y} {
    variable canvas
    foreach item [lreverse [$canvas find overlapping $x $y $x $y]] {
        foreach tag [$canvas gettags $item] {
            if {[regexp {^o(\d+)$} $tag -> id]} {
                return $id
            }
        }
    }
    return ""
}

# A click selects the object under the pointer, as in a modeller's view.
proc ::hostgui::view::click {x y toggle} {
    set id [::hostgui::view::object_at $x $y]
    set selection [host::selection]
    if {!$toggle} {
        set selection [expr {$id eq "" ? {} : [list $id]}]
    } elseif {$id ne ""} {
        set at [lsearch -exact $selection $id]
        set selection [expr {$at < 0 ? [linsert $selection end $id] : [lreplace $selection $at $at]}]
    }
    ::hostgui::attempt "Cannot select" host::select {*}$selection
}
