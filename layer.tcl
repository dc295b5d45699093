# The layers panel: ten layers (0-9) and the objects in no layer, one row each, with its
# visibility and lock toggles, name, member count and small buttons; a right-click menu with
# every action on a row; the saved layer states; the plug-in's two switches; and a message line
# that says how the last action went. Narrow enough to stay open beside the 3D view.
#
# The host sources this file at start-up, before the plug-in has registered its voklayer_*
# commands and possibly before Tk is loaded, so sourcing only defines procedures; nothing runs
# and no window is made until the Tools menu entry evaluates layer_dialog.
#
# Written for every Tcl/Tk from 8.4 to 9.0: no Tcl newer than 8.4 ({*}, dict, lassign, max()
# in expr, in/ni), the themed (ttk) widgets where the Tk has them and the classic ones where it
# has not, and nothing Tk 9.0 removed. The file is plain ASCII, so the system encoding an older
# Tcl reads it in cannot change it, and so is every word the panel shows of its own: a Tk that
# draws with the X server's core fonts (8.4, and 8.5 built without Xft) has no glyph for most
# other characters and shows their \uXXXX escape instead. For the same reason the icons are
# bitmaps drawn below, which every Tk draws, never characters.
#
# The plug-in talks back in two ways. It configures the count labels directly:
#     .layer.frm<i>.txtobjs<i> configure -text N
#     .layer.frmnone.count configure -text N        (the objects in no layer; or it sets
#                                                    ::layer::nolayer, which the panel shows)
# Closing the panel only withdraws it, so once it has been opened those labels stay valid for
# as long as the interpreter lives. And it sets variables in ::layer, which the panel follows:
#     usedata, auto      0 or 1: the use-data switch and the watcher (the two check boxes)
#     state(i)           shown, hidden or empty (not set): layer i's visibility; state(none)
#                        the same for the objects in no layer
#     name(i)            layer i's name, empty for none
#     selected(i)        1 when a selected object is in layer i (kept while the panel is open)
#     locked(i)          1 when layer i is locked, else 0
#     states             the names of the saved layer states, a Tcl list in their order
#     nolayer            how many objects are in no layer
#     isolated           the isolated layer's number, "selection" when the selection's layers
#                        are isolated, or empty
#     message            the text of the plug-in's latest message; the panel empties it before
#                        each of its commands and reads it after
# A variable that does not exist yet counts as empty (or 0), and a command the plug-in does not
# have (voklayer_nolayer in an older plug-in) leaves its controls greyed. The variables' values
# are data: they are shown through -textvariable or configure, never evaluated.

namespace eval ::layer {}

# Opens the panel, or raises it if it is already open; either way the counts are refreshed
# from the plug-in and the plug-in starts keeping the selection marks. Returns once the window
# is shown.
proc layer_dialog {} {
    ::layer::require_tk

    set w .layer
    if {![winfo exists $w]} {
        ::layer::build $w
    }
    ::layer::offer_nolayer
    wm deiconify $w
    raise $w
    focus $w.close
    ::layer::run voklayer_refreshlayerlist
    ::layer::run voklayer_selectionmarks 1
    return
}

# Loads Tk unless the host already has. Tcl 8.4 knows no version ranges; from 8.5 on, "8.4-"
# also accepts Tk 9, which a plain "8.4" would refuse.
proc ::layer::require_tk {} {
    if {![catch {package present Tk}]} {
        return
    }
    if {[catch {package require Tk 8.4-}]} {
        package require Tk 8.4
    }
}

# 1 when this Tk has every themed widget the panel uses (Tk 8.5 on), else 0: the panel is
# then made of the classic widgets.
proc ::layer::themed {} {
    foreach command {style frame label button checkbutton entry separator combobox} {
        if {[llength [info commands ::ttk::$command]] == 0} {
            return 0
        }
    }
    return 1
}

# Makes one widget, themed or classic: kind is frame, label, button, checkbutton, entry or
# separator; options go to both, themed_options only to the themed widget and classic_options
# only to the classic one. The options are the panel's own constants, never the plug-in's data.
proc ::layer::make {kind path options {themed_options {}} {classic_options {}}} {
    variable themed
    if {$themed} {
        set command [list ::ttk::$kind $path]
        set extra $themed_options
    } elseif {$kind eq "separator"} {
        set command [list frame $path -height 2 -borderwidth 1 -relief sunken]
        set extra $classic_options
    } else {
        set command [list $kind $path]
        set extra $classic_options
    }
    foreach option [concat $options $extra] {
        lappend command $option
    }
    # A list is one command with exactly these words (Tcl 8.4 has no {*}).
    eval $command
    return $path
}

# A small button showing one of the icons below, with its tooltip.
proc ::layer::icon_button {path icon command tip} {
    ::layer::make button $path [list -image [::layer::icon $icon] -command $command] \
        {-style LayerIcon.TButton} {-padx 2 -pady 1}
    ::layer::tip $path $tip
    return $path
}

# A toggle drawn as its icon alone (the eye, the lock): a flat classic button in either Tk, so
# it reads as a state at a glance rather than as one more button. Its -text is the state in
# words, which the icon stands for.
proc ::layer::toggle_button {path command} {
    set ground [.layer cget -background]
    button $path -relief flat -overrelief raised -borderwidth 1 -padx 1 -pady 1 \
        -highlightthickness 0 -background $ground -activebackground $ground -command $command
    return $path
}

# Greys a control out, or gives it back, themed or classic.
proc ::layer::enable {path on} {
    if {[string match T* [winfo class $path]]} {
        $path state [expr {$on ? "!disabled" : "disabled"}]
    } else {
        $path configure -state [expr {$on ? "normal" : "disabled"}]
    }
}

# The bold font of the column headings: Tk's own heading font where it has one (8.5 on), else a
# bold copy of the default label font.
proc ::layer::heading_font {} {
    if {[lsearch -exact [font names] TkHeadingFont] >= 0} {
        return TkHeadingFont
    }
    if {[lsearch -exact [font names] LayerHeadingFont] < 0} {
        label .layer_font_probe
        set actual [font actual [.layer_font_probe cget -font]]
        destroy .layer_font_probe
        eval [linsert $actual 0 font create LayerHeadingFont]
        font configure LayerHeadingFont -weight bold
    }
    return LayerHeadingFont
}

# --- Icons -----------------------------------------------------------------------------------
#
# Each icon is drawn here, 16 by 16: "#" is a dot in the icon's colour, "." lets the ground show
# through. They become bitmap images, which every Tk from 8.4 on draws.

proc ::layer::icon_drawing {name} {
    switch -- $name {
        eye_shown {
            return {#202020 {
                ................
                ................
                ................
                ................
                ......####......
                ...###....###...
                ..#....##....#..
                .#....####....#.
                #.....####.....#
                .#....####....#.
                ..#....##....#..
                ...###....###...
                ......####......
                ................
                ................
                ................
            }}
        }
        eye_hidden {
            return {#9a9a9a {
                ................
                ................
                ................
                ................
                ................
                ................
                ................
                #..............#
                .##..........##.
                ...###....###...
                ..#...####...#..
                .#....#..#....#.
                .....#....#.....
                ................
                ................
                ................
            }}
        }
        eye_unset {
            return {#b4b4b4 {
                ................
                ................
                ................
                ................
                ......####......
                ...###....###...
                ..#..........#..
                .#............#.
                #..............#
                .#............#.
                ..#..........#..
                ...###....###...
                ......####......
                ................
                ................
                ................
            }}
        }
        lock_closed {
            return {#8a5200 {
                ................
                ................
                ......####......
                .....#....#.....
                ....#......#....
                ....#......#....
                ....#......#....
                ...##########...
                ...##########...
                ...####..####...
                ...####..####...
                ...#####.####...
                ...##########...
                ...##########...
                ................
                ................
            }}
        }
        lock_open {
            return {#a8a8a8 {
                ......####......
                .....#....#.....
                ....#......#....
                ....#......#....
                ....#...........
                ....#...........
                ....#...........
                ...##########...
                ...#........#...
                ...#...##...#...
                ...#...##...#...
                ...#....#...#...
                ...#........#...
                ...##########...
                ................
                ................
            }}
        }
        move {
            return {#303030 {
                ................
                .......##.......
                .......##.......
                .......##.......
                .......##.......
                .......##.......
                ....########....
                .....######.....
                ......####......
                .......##.......
                ................
                .##..........##.
                .##..........##.
                .##############.
                .##############.
                ................
            }}
        }
        select {
            return {#303030 {
                ................
                .##.##.##.##.##.
                .#............#.
                ................
                .#.....##.....#.
                .#.....##.....#.
                .......##.......
                .#..########..#.
                .#..########..#.
                .......##.......
                .#.....##.....#.
                .#.....##.....#.
                ................
                .#............#.
                .##.##.##.##.##.
                ................
            }}
        }
        deselect {
            return {#303030 {
                ................
                .##.##.##.##.##.
                .#............#.
                ................
                .#............#.
                .#............#.
                ................
                .#..########..#.
                .#..########..#.
                ................
                .#............#.
                .#............#.
                ................
                .#............#.
                .##.##.##.##.##.
                ................
            }}
        }
    }
    error "no icon $name"
}

# The image of one icon, made the first time it is asked for.
proc ::layer::icon {name} {
    set image layer_icon_$name
    if {[lsearch -exact [image names] $image] < 0} {
        set drawing [::layer::icon_drawing $name]
        image create bitmap $image -foreground [lindex $drawing 0] \
            -data [::layer::xbm [lindex $drawing 1]]
    }
    return $image
}

# A drawing as X bitmap data: each row's dots, eight to a byte, the first dot the lowest bit.
proc ::layer::xbm {rows} {
    set bytes {}
    foreach row $rows {
        for {set x 0} {$x < [string length $row]} {incr x 8} {
            set byte 0
            for {set bit 0} {$bit < 8} {incr bit} {
                if {[string index $row [expr {$x + $bit}]] eq "#"} {
                    set byte [expr {$byte | (1 << $bit)}]
                }
            }
            lappend bytes [format 0x%02x $byte]
        }
    }
    set width [string length [lindex $rows 0]]
    return "#define icon_width $width\n#define icon_height [llength $rows]\n[join [list \
        static unsigned char icon_bits\[\] = \{ [join $bytes ", "] \}\;]]"
}

# --- Tooltips --------------------------------------------------------------------------------
#
# A control with a tooltip carries the bindtag LayerTip; resting the pointer on it for half a
# second shows its text in .layer.tooltip, below it. Leaving or pressing it takes the tip away.

proc ::layer::tip {path text} {
    variable tips
    set tips($path) $text
    if {[lsearch -exact [bindtags $path] LayerTip] < 0} {
        bindtags $path [concat [bindtags $path] LayerTip]
    }
}

proc ::layer::bind_tips {} {
    bind LayerTip <Enter> {::layer::tip_soon %W}
    bind LayerTip <Leave> ::layer::tip_hide
    bind LayerTip <ButtonPress> ::layer::tip_hide
}

proc ::layer::tip_soon {path} {
    variable tip_pending
    ::layer::tip_hide
    set tip_pending [after 500 [list ::layer::tip_show $path]]
}

proc ::layer::tip_show {path} {
    variable tips
    if {![winfo exists $path] || ![winfo ismapped $path] || ![info exists tips($path)]} {
        return
    }
    set tip .layer.tooltip
    if {![winfo exists $tip]} {
        toplevel $tip -background #5a5a5a -borderwidth 0 -padx 1 -pady 1
        wm overrideredirect $tip 1
        wm withdraw $tip
        label $tip.text -background #ffffe6 -foreground #202020 -padx 4 -pady 1 -justify left
        pack $tip.text
    }
    $tip.text configure -text $tips($path)
    # Below the control, kept on the screen: the panel often stands at its right edge.
    update idletasks
    set x [expr {[winfo rootx $path] + 4}]
    set right [expr {[winfo screenwidth $path] - [winfo reqwidth $tip] - 2}]
    if {$x > $right} {
        set x $right
    }
    wm geometry $tip +$x+[expr {[winfo rooty $path] + [winfo height $path] + 3}]
    wm deiconify $tip
    raise $tip
}

proc ::layer::tip_hide {} {
    variable tip_pending
    if {[info exists tip_pending]} {
        after cancel $tip_pending
        unset tip_pending
    }
    if {[winfo exists .layer.tooltip]} {
        wm withdraw .layer.tooltip
    }
}

# --- The window ------------------------------------------------------------------------------

# Builds the whole window, withdrawn until layer_dialog shows it.
proc ::layer::build {w} {
    variable themed [::layer::themed]
    foreach name {usedata auto} {
        if {![info exists ::layer::$name]} {
            set ::layer::$name 0
        }
    }

    toplevel $w -class LayerDialog
    wm withdraw $w
    wm title $w "Layers"
    wm protocol $w WM_DELETE_WINDOW ::layer::close
    bind $w <Escape> ::layer::escape
    # A press anywhere else in the panel sends a name being typed first.
    bind $w <ButtonPress> {::layer::pressed %W}

    $w configure -padx 8 -pady 6
    if {$themed} {
        # A classic toplevel keeps its own background; match the theme's so the ttk widgets do
        # not sit on a differently coloured ground.
        $w configure -background [ttk::style lookup . -background]
        ttk::style configure LayerHeader.TLabel -font [::layer::heading_font]
        ttk::style configure LayerAction.TButton -padding {6 1} -width 0
        ttk::style configure LayerIcon.TButton -padding 1 -width 0
        ttk::style configure LayerIsolate.TButton -padding {2 1}
        ttk::style configure LayerHidden.TEntry -foreground [::layer::dim_colour]
        ttk::style configure LayerMessage.TLabel -padding {2 3}
    }
    ::layer::bind_tips

    set rows [list [::layer::build_header $w.header]]
    for {set i 0} {$i < 10} {incr i} {
        lappend rows [::layer::build_row $w $i]
    }
    lappend rows [::layer::build_none_row $w]
    ::layer::align_columns $rows
    menu $w.rowmenu -tearoff 0

    ::layer::make frame $w.layerbuttons {}
    ::layer::make button $w.showall [list -text "Show all" -command ::layer::show_all] \
        {-style LayerAction.TButton} {-padx 6 -pady 1}
    ::layer::make button $w.isolatesel [list -text "Isolate selected" \
        -command ::layer::isolate_selection] {-style LayerAction.TButton} {-padx 6 -pady 1}
    pack $w.showall $w.isolatesel -in $w.layerbuttons -side left -padx {0 6}

    ::layer::make separator $w.sep {} {-orient horizontal}
    ::layer::build_states $w.states

    ::layer::make checkbutton $w.usedata [list -text "Store layers in the objects' data" \
        -variable ::layer::usedata -command ::layer::usedata_changed]
    ::layer::make checkbutton $w.auto [list \
        -text "Refresh automatically when objects are added or removed" \
        -variable ::layer::auto -command ::layer::auto_changed]

    ::layer::make frame $w.buttons {}
    ::layer::make button $w.refresh [list -text "Refresh from data" -command ::layer::refresh] \
        {-style LayerAction.TButton} {-padx 6 -pady 1}
    ::layer::make button $w.clear {-text "Clear layers" -command ::layer::clear} \
        {-style LayerAction.TButton} {-padx 6 -pady 1}
    ::layer::make button $w.close {-text "Close" -command ::layer::close}
    # The buttons keep their fixed names directly under .layer and are laid out in the frame.
    pack $w.refresh $w.clear -in $w.buttons -side left -padx {0 6}
    pack $w.close -in $w.buttons -side right

    ::layer::build_confirm $w.confirm
    ::layer::make separator $w.sep2 {} {-orient horizontal}
    ::layer::make label $w.message {-text "" -anchor w -justify left} \
        {-style LayerMessage.TLabel} {-padx 2 -pady 3}
    # The message wraps within the panel's width rather than widening it.
    $w.message configure -wraplength 300
    bind $w.message <Configure> {%W configure -wraplength [expr {%w > 40 ? %w - 8 : 32}]}

    grid columnconfigure $w 0 -weight 1
    set r 0
    foreach row $rows {
        grid $row -row $r -column 0 -sticky ew
        incr r
    }
    grid configure $w.header -pady {0 2}
    grid configure $w.frmnone -pady {3 0}
    grid $w.layerbuttons -row $r -column 0 -sticky w -pady {6 0}
    incr r
    # Height beyond what the panel asks for goes here, between the layers and the rest.
    grid rowconfigure $w $r -weight 1
    incr r
    grid $w.sep -row $r -column 0 -sticky ew -pady 6
    incr r
    grid $w.states -row $r -column 0 -sticky ew -pady {0 4}
    incr r
    grid $w.usedata -row $r -column 0 -sticky w
    incr r
    grid $w.auto -row $r -column 0 -sticky w
    incr r
    grid $w.buttons -row $r -column 0 -sticky ew -pady {8 2}
    incr r
    grid $w.confirm -row $r -column 0 -sticky ew -pady {4 0}
    grid remove $w.confirm
    incr r
    grid $w.sep2 -row $r -column 0 -sticky ew -pady {6 0}
    incr r
    grid $w.message -row $r -column 0 -sticky ew

    ::layer::follow_plugin

    update idletasks
    wm minsize $w [winfo reqwidth $w] [winfo reqheight $w]
}

# The grey of what is hidden: a hidden layer's name and count, the objects in no layer's.
proc ::layer::dim_colour {} {
    return #9a9a9a
}

# The columns of a row, and of the heading above them:
#   0 mark   1 visibility   2 lock   3 number   4 name   5 count
#   6 move   7 isolate   8 select   9 deselect
# The name's column takes any width the panel is given beyond what it asks for.
proc ::layer::build_header {f} {
    ::layer::make frame $f {}
    set font [::layer::heading_font]
    foreach {column span anchor text} {
        0 4 w Layer
        4 1 w Name
        5 1 e Objects
    } {
        set label $f.h$column
        ::layer::make label $label [list -text $text -anchor $anchor] \
            {-style LayerHeader.TLabel} [list -font $font]
        grid $label -row 0 -column $column -columnspan $span -sticky ew -padx 2
    }
    grid columnconfigure $f 4 -weight 1
    return $f
}

# Lays out a row's cells on their columns, and opens the row's menu on a right-click anywhere
# in it.
proc ::layer::grid_row {f i cells} {
    foreach {column cell} $cells {
        grid $cell -row 0 -column $column -sticky ew -padx 2 -pady 1
    }
    grid columnconfigure $f 4 -weight 1
    set buttons [list <Button-3>]
    if {[tk windowingsystem] eq "aqua"} {
        lappend buttons <Button-2> <Control-Button-1>
    }
    foreach widget [concat [list $f] [winfo children $f]] {
        foreach button $buttons {
            bind $widget $button [list ::layer::row_menu $i %X %Y]
        }
    }
}

# One layer's row, left to right: its selection mark, visibility, lock, number, name, member
# count and the small buttons Move here, Isolate, Select and Deselect. Returns the frame.
proc ::layer::build_row {w i} {
    set f $w.frm$i
    ::layer::make frame $f {}
    # The mark: a star while a selected object is in the layer.
    ::layer::make label $f.mark {-text "" -anchor center -width 1 -foreground #2b66c8}
    ::layer::toggle_button $f.state [list ::layer::toggle $i]
    ::layer::toggle_button $f.lock [list ::layer::toggle_lock $i]
    ::layer::make label $f.number [list -text $i -anchor e]
    ::layer::make entry $f.name [list -width 12 -textvariable ::layer::edit($i)]
    ::layer::make label $f.txtobjs$i {-text 0 -width 5 -anchor e}
    ::layer::icon_button $f.move move [list ::layer::do move $i] \
        "Move the selection into layer $i"
    ::layer::make button $f.isolate [list -text "Isolate" -width 7 \
        -command [list ::layer::do isolate $i]] {-style LayerIsolate.TButton} {-padx 2 -pady 1}
    ::layer::tip $f.isolate "Show layer $i alone; press again for the others"
    ::layer::icon_button $f.select select [list ::layer::do select $i] \
        "Add layer $i's objects to the selection"
    ::layer::icon_button $f.deselect deselect [list ::layer::do deselect $i] \
        "Take layer $i's objects out of the selection"
    ::layer::grid_row $f $i [list 0 $f.mark 1 $f.state 2 $f.lock 3 $f.number 4 $f.name \
        5 $f.txtobjs$i 6 $f.move 7 $f.isolate 8 $f.select 9 $f.deselect]
    grid configure $f.mark -padx 0
    grid configure $f.txtobjs$i -padx {2 6}

    foreach key {<Return> <KP_Enter> <FocusOut>} {
        bind $f.name $key [list ::layer::commit_name $i]
    }
    bind $f.name <Escape> [list ::layer::cancel_name $i]
    return $f
}

# The row of the objects in no layer: their visibility, their count and Select and Deselect,
# on the columns of the layers' rows. Returns the frame.
proc ::layer::build_none_row {w} {
    set f $w.frmnone
    ::layer::make frame $f {}
    ::layer::toggle_button $f.state [list ::layer::toggle none]
    ::layer::make label $f.label {-text "No layer" -anchor w}
    ::layer::make label $f.count {-text 0 -width 5 -anchor e}
    ::layer::icon_button $f.select select [list ::layer::do select none] \
        "Add the objects in no layer to the selection"
    ::layer::icon_button $f.deselect deselect [list ::layer::do deselect none] \
        "Take the objects in no layer out of the selection"
    ::layer::grid_row $f none [list 1 $f.state 4 $f.label 5 $f.count 8 $f.select 9 $f.deselect]
    grid configure $f.label -padx {4 2}
    grid configure $f.count -padx {2 6}
    return $f
}

# Rows live in separate frames, so their grids do not share columns; give every frame's column
# the width of the widest single-column cell in it, plus that column's padding, so the rows
# line up.
proc ::layer::align_columns {frames} {
    set columns 10
    update idletasks
    set widths {}
    for {set column 0} {$column < $columns} {incr column} {
        set widest 0
        foreach f $frames {
            foreach cell [grid slaves $f -row 0 -column $column] {
                array set info [grid info $cell]
                if {$info(-columnspan) != 1} {
                    continue
                }
                set padx $info(-padx)
                if {[llength $padx] == 1} {
                    lappend padx $padx
                }
                set widest [::layer::larger $widest \
                    [expr {[winfo reqwidth $cell] + [lindex $padx 0] + [lindex $padx 1]}]]
            }
        }
        lappend widths $widest
    }
    foreach f $frames {
        for {set column 0} {$column < $columns} {incr column} {
            grid columnconfigure $f $column -minsize [lindex $widths $column]
        }
    }
}

proc ::layer::larger {a b} {
    if {$a > $b} {
        return $a
    }
    return $b
}

# --- The row's menu --------------------------------------------------------------------------

# Opens .layer.rowmenu at the pointer with every action on row i (a layer's number, or none for
# the objects in no layer; what does not apply to those is greyed).
proc ::layer::row_menu {i x y} {
    set menu .layer.rowmenu
    ::layer::tip_hide
    $menu delete 0 end
    set layer [expr {$i ne "none"}]
    if {$layer && [::layer::value locked $i] eq "1"} {
        set lock [list "Unlock" unlock]
    } else {
        set lock [list "Lock" lock]
    }
    foreach {label action applies} [list \
        "Move selection here" move $layer - - - \
        "Show" show 1 "Hide" hide 1 "Isolate" isolate $layer - - - \
        "Select" select 1 "Deselect" deselect 1 - - - \
        [lindex $lock 0] [lindex $lock 1] $layer] {
        if {$label eq "-"} {
            $menu add separator
            continue
        }
        $menu add command -label $label -command [list ::layer::do $action $i] \
            -state [expr {$applies ? "normal" : "disabled"}]
    }
    if {!$layer && ![::layer::has_nolayer]} {
        for {set k 0} {$k <= [$menu index end]} {incr k} {
            if {[$menu type $k] eq "command"} {
                $menu entryconfigure $k -state disabled
            }
        }
    }
    tk_popup $menu $x $y
}

# --- Actions on a row ------------------------------------------------------------------------

# Runs one action on row i: a layer's number, or none for the objects in no layer. The same
# action whether it came from a button, a toggle or the row's menu.
proc ::layer::do {action i} {
    if {$i eq "none"} {
        set subject "Objects in no layer"
        switch -- $action {
            show - hide - select - deselect {
                ::layer::act [list ::layer::words "$subject [::layer::past $action]"] \
                    voklayer_nolayer $action
            }
        }
        return
    }
    set subject "Layer $i"
    switch -- $action {
        move {
            ::layer::act [list ::layer::words "Selection moved to layer $i"] voklayer_move $i
        }
        show - hide - select - deselect {
            ::layer::act [list ::layer::words "$subject [::layer::past $action]"] \
                voklayer_$action $i
        }
        isolate {
            ::layer::act [list ::layer::isolation_words "Layer $i isolated, or the others restored"] \
                voklayer_isolate $i
        }
        lock {
            ::layer::act [list ::layer::words "$subject locked"] voklayer_lock $i 1
        }
        unlock {
            ::layer::act [list ::layer::words "$subject unlocked"] voklayer_lock $i 0
        }
    }
}

# An action's word as its result: shown, hidden, selected, saved.
proc ::layer::past {action} {
    if {$action eq "show"} {
        return shown
    }
    if {$action eq "hide"} {
        return hidden
    }
    if {[string match *e $action]} {
        return ${action}d
    }
    return ${action}ed
}

# Clicking the visibility toggle: a shown layer is hidden, any other shown.
proc ::layer::toggle {i} {
    if {[::layer::value state $i] eq "shown"} {
        ::layer::do hide $i
    } else {
        ::layer::do show $i
    }
}

# Clicking the lock asks the plug-in for the other one: a locked layer is unlocked, any other
# locked. The lock shown changes only when the plug-in sets ::layer::locked.
proc ::layer::toggle_lock {i} {
    if {[::layer::value locked $i] eq "1"} {
        ::layer::do unlock $i
    } else {
        ::layer::do lock $i
    }
}

proc ::layer::show_all {} {
    ::layer::act [list ::layer::words "All layers shown"] voklayer_showall
}

proc ::layer::isolate_selection {} {
    ::layer::act [list ::layer::isolation_words "Selected layers isolated, or the others restored"] \
        voklayer_isolateselection
}

proc ::layer::refresh {} {
    ::layer::act [list ::layer::words "Layers read again from the objects' data"] \
        voklayer_refreshlayerlist
}

# --- Following the plug-in's variables -----------------------------------------------------

# Shows the plug-in's current visibility, locks, names, marks, isolation and saved states, and
# follows every later change. The traces stay for as long as the interpreter lives, as the
# widgets do.
proc ::layer::follow_plugin {} {
    foreach name {state locked name selected} {
        ::layer::trace_variable $name
    }
    ::layer::trace_scalar states ::layer::states_set
    ::layer::trace_scalar isolated ::layer::isolated_set
    ::layer::trace_scalar nolayer ::layer::nolayer_set
    foreach name {usedata auto} {
        set command [list ::layer::note_write $name]
        trace remove variable ::layer::$name write $command
        trace add variable ::layer::$name write $command
    }
    for {set i 0} {$i < 10} {incr i} {
        foreach name {state locked name selected} {
            ::layer::show $name $i
        }
    }
    ::layer::show state none
    ::layer::show_nolayer_count
    ::layer::show_states
    ::layer::show_isolation
}

# Each variable is traced once, however often the panel is built.
proc ::layer::trace_variable {name} {
    set command [list ::layer::plugin_set $name]
    trace remove variable ::layer::$name {write unset} $command
    trace add variable ::layer::$name {write unset} $command
}

# A plain variable's trace, once however often the panel is built; unsetting the variable takes
# its traces with it, so the next one is followed too.
proc ::layer::trace_scalar {name command} {
    trace remove variable ::layer::$name {write unset} $command
    trace add variable ::layer::$name {write unset} $command
}

# Shows row i's part of one of the followed variables (the objects in no layer have only a
# visibility).
proc ::layer::show {name i} {
    if {![winfo exists .layer.frm$i] || ($i eq "none" && $name ne "state")} {
        return
    }
    if {$name eq "state"} {
        ::layer::show_state $i
    } elseif {$name eq "locked"} {
        ::layer::show_lock $i
    } elseif {$name eq "name"} {
        ::layer::show_name $i
    } else {
        ::layer::show_mark $i
    }
}

# The trace on ::layer::state, ::layer::locked, ::layer::name and ::layer::selected. Only the
# element's index is taken from the trace, and only when it is a layer number or none; the value
# is read from the variable.
proc ::layer::plugin_set {name array index op} {
    if {$index eq ""} {
        # The whole array was unset: its traces went with it. Follow the next one.
        if {$op eq "unset"} {
            ::layer::trace_variable $name
            for {set i 0} {$i < 10} {incr i} {
                ::layer::show $name $i
            }
            ::layer::show $name none
        }
        return
    }
    if {[regexp {^([0-9]|none)$} $index]} {
        ::layer::show $name $index
    }
}

# The plug-in's value of ::layer::<name>(i), or empty when it has none.
proc ::layer::value {name i} {
    if {[array exists ::layer::$name] && [info exists ::layer::${name}($i)]} {
        return [set ::layer::${name}($i)]
    }
    return ""
}

# The plug-in's value of the plain variable ::layer::<name>, or empty when it has none.
proc ::layer::plain {name} {
    if {[info exists ::layer::$name] && ![array exists ::layer::$name]} {
        return [set ::layer::$name]
    }
    return ""
}

# Row i's visibility at a glance: an open eye while shown, a closed one while hidden, a faint
# outline while not set; a hidden row's name and count are greyed.
proc ::layer::show_state {i} {
    set b .layer.frm$i.state
    set state [::layer::value state $i]
    if {$i eq "none"} {
        set subject "the objects in no layer"
        set texts [list .layer.frmnone.label .layer.frmnone.count]
    } else {
        set subject "layer $i"
        set texts [list .layer.frm$i.name .layer.frm$i.txtobjs$i .layer.frm$i.number]
    }
    if {$state eq "shown"} {
        $b configure -text "Shown" -image [::layer::icon eye_shown]
        ::layer::tip $b "Shown: click to hide $subject"
    } elseif {$state eq "hidden"} {
        $b configure -text "Hidden" -image [::layer::icon eye_hidden]
        ::layer::tip $b "Hidden: click to show $subject"
    } else {
        $b configure -text "-" -image [::layer::icon eye_unset]
        ::layer::tip $b "Click to show $subject"
    }
    foreach path $texts {
        ::layer::dim $path [expr {$state eq "hidden"}]
    }
}

# Draws a row's text in grey, or in its own colour again.
proc ::layer::dim {path on} {
    set class [winfo class $path]
    if {$class eq "TEntry"} {
        $path configure -style [expr {$on ? "LayerHidden.TEntry" : "TEntry"}]
    } elseif {$class eq "TLabel"} {
        $path configure -foreground [expr {$on ? [::layer::dim_colour] : ""}]
    } else {
        set colour [lindex [$path configure -foreground] 3]
        if {$on} {
            set colour [::layer::dim_colour]
        }
        $path configure -foreground $colour
    }
}

# The lock of layer i at a glance: a closed padlock while the plug-in says the layer is locked,
# an open one otherwise.
proc ::layer::show_lock {i} {
    set b .layer.frm$i.lock
    if {[::layer::value locked $i] eq "1"} {
        $b configure -text "Locked" -image [::layer::icon lock_closed]
        ::layer::tip $b "Locked: click to unlock layer $i"
    } else {
        $b configure -text "Unlocked" -image [::layer::icon lock_open]
        ::layer::tip $b "Click to lock layer $i: its objects cannot be selected"
    }
}

# The selection mark of layer i: a star while the plug-in says a selected object is in it,
# nothing otherwise; the label keeps its width, so the row does not move.
proc ::layer::show_mark {i} {
    set mark .layer.frm$i.mark
    if {[::layer::value selected $i] eq "1"} {
        $mark configure -text "*"
    } else {
        $mark configure -text ""
    }
}

# The isolation: the isolated row's Isolate reads Restore (Isolate selected does, while the
# selection's layers are isolated), and the message line says what is isolated. When the
# isolation ends, the line no longer says it is.
proc ::layer::isolated_set {name1 name2 op} {
    if {$op eq "unset"} {
        ::layer::trace_scalar isolated ::layer::isolated_set
    ::layer::trace_scalar nolayer ::layer::nolayer_set
    }
    ::layer::show_isolation
}

proc ::layer::show_isolation {} {
    variable isolation_said
    if {![winfo exists .layer.message]} {
        return
    }
    set isolated [::layer::plain isolated]
    for {set i 0} {$i < 10} {incr i} {
        set b .layer.frm$i.isolate
        if {$isolated eq $i} {
            $b configure -text "Restore"
            ::layer::tip $b "Give the other layers back what they were"
        } else {
            $b configure -text "Isolate"
            ::layer::tip $b "Show layer $i alone; press again for the others"
        }
    }
    if {$isolated eq "selection"} {
        .layer.isolatesel configure -text "Restore layers"
    } else {
        .layer.isolatesel configure -text "Isolate selected"
    }
    set text [::layer::isolation_text]
    if {$text ne ""} {
        ::layer::say $text
        set isolation_said $text
    } elseif {[info exists isolation_said] && [.layer.message cget -text] eq $isolation_said} {
        ::layer::say ""
    }
}

# What the isolation is, in words; empty while nothing is isolated.
proc ::layer::isolation_text {} {
    set isolated [::layer::plain isolated]
    if {[regexp {^[0-9]$} $isolated]} {
        set name [::layer::value name $isolated]
        if {$name ne ""} {
            return "Layer $isolated ($name) isolated"
        }
        return "Layer $isolated isolated"
    }
    if {$isolated eq "selection"} {
        return "Selected layers isolated"
    }
    return ""
}

# The panel's own words after an isolate: what is isolated now, or that the others are back
# (a plug-in that does not say what is isolated gets the words for either).
proc ::layer::isolation_words {either} {
    if {![info exists ::layer::isolated]} {
        return $either
    }
    set text [::layer::isolation_text]
    if {$text eq ""} {
        return "Layers restored"
    }
    return $text
}

# --- Names, edited in place ----------------------------------------------------------------
#
# The entry shows ::layer::edit(i), the panel's own copy; ::layer::shown(i) is the plug-in's
# name it was last given. Typing changes only the copy, so the plug-in's variable is never
# written by the panel. Return, Tab, a click elsewhere and closing the panel send the name;
# Escape puts it back. A name not being edited shows its beginning.

# The plug-in set layer i's name: the entry shows it, unless the user is typing a new one and
# the name did not change.
proc ::layer::show_name {i} {
    variable edit
    variable shown
    set name [::layer::value name $i]
    if {![info exists shown($i)] || $edit($i) eq $shown($i) || $name ne $shown($i)} {
        set edit($i) $name
    }
    set shown($i) $name
    if {![::layer::editing $i]} {
        ::layer::show_start $i
    }
}

# 1 while the entry of layer i holds text the user has not yet sent or cancelled.
proc ::layer::editing {i} {
    variable edit
    variable shown
    return [expr {[info exists shown($i)] && [info exists edit($i)] && $edit($i) ne $shown($i)}]
}

proc ::layer::show_start {i} {
    set entry .layer.frm$i.name
    if {[winfo exists $entry]} {
        $entry xview moveto 0
    }
}

# Sends the typed name to the plug-in as one argument, exactly as typed. The entry then shows
# whatever name the plug-in keeps (a refused rename leaves the old one). A send already under
# way (its error box takes the focus away) is not sent again.
proc ::layer::commit_name {i} {
    variable edit
    variable committing
    if {![::layer::editing $i] || [info exists committing($i)]} {
        ::layer::show_start $i
        return
    }
    set committing($i) 1
    ::layer::act [list ::layer::renamed_words $i] voklayer_rename $i $edit($i)
    set edit($i) [::layer::value name $i]
    set ::layer::shown($i) $edit($i)
    unset committing($i)
    ::layer::show_start $i
}

proc ::layer::renamed_words {i} {
    set name [::layer::value name $i]
    if {$name eq ""} {
        return "Layer $i has no name"
    }
    return "Layer $i named $name"
}

# Sends every name being typed.
proc ::layer::commit_names {} {
    for {set i 0} {$i < 10} {incr i} {
        ::layer::commit_name $i
    }
}

# A press of a mouse button in the panel: a name being typed elsewhere is sent first.
proc ::layer::pressed {path} {
    for {set i 0} {$i < 10} {incr i} {
        if {$path ne ".layer.frm$i.name"} {
            ::layer::commit_name $i
        }
    }
}

# Escape in a name being edited puts the name back, and goes no further; in a name not being
# edited it closes the panel, as everywhere else in it.
proc ::layer::cancel_name {i} {
    if {![::layer::editing $i]} {
        return
    }
    set ::layer::edit($i) $::layer::shown($i)
    ::layer::show_start $i
    return -code break
}

# --- Saved layer states ---------------------------------------------------------------------
#
# A saved state is every layer's visibility and lock under a name. The bar holds the name,
# typed or picked from the saved ones, and the buttons that save, restore and delete the state
# of that name; Return in the name saves. Themed, the name is a combobox listing the saved
# names; classic (Tk 8.4 has no combobox), an entry with a menu button beside it,
# .layer.states.pick, whose menu lists them.

proc ::layer::build_states {f} {
    variable themed
    ::layer::make frame $f {}
    ::layer::make label $f.label {-text "State:"}
    set cells [list $f.label]
    if {$themed} {
        ttk::combobox $f.name -width 12
        lappend cells $f.name
    } else {
        entry $f.name -width 12
        menubutton $f.pick -text "Saved" -indicatoron 1 -relief raised -borderwidth 1 \
            -padx 4 -pady 1 -direction below -menu $f.pick.menu
        menu $f.pick.menu -tearoff 0
        lappend cells $f.name $f.pick
    }
    foreach {name text} {save "Save" restore "Restore" delete "Delete"} {
        ::layer::make button $f.$name [list -text $text -command [list ::layer::on_state $name]] \
            {-style LayerAction.TButton} {-padx 6 -pady 1}
        lappend cells $f.$name
    }
    foreach cell $cells {
        pack $cell -side left -padx {0 4}
    }
    pack configure $f.name -fill x -expand 1
    foreach key {<Return> <KP_Enter>} {
        bind $f.name $key {::layer::on_state save}
    }
    return $f
}

# The saved names as the plug-in set them; none while ::layer::states is not set, or is not a
# list.
proc ::layer::saved_states {} {
    set names [::layer::plain states]
    if {[catch {llength $names}]} {
        return {}
    }
    return $names
}

# The saved names offered in the bar: the combobox's list, or the menu button's menu. Each name
# is a value or a label, and a menu entry's command holds it as one quoted word.
proc ::layer::show_states {} {
    set field .layer.states.name
    if {![winfo exists $field]} {
        return
    }
    set names [::layer::saved_states]
    if {[winfo class $field] eq "TCombobox"} {
        $field configure -values $names
        return
    }
    set menu .layer.states.pick.menu
    $menu delete 0 end
    foreach name $names {
        $menu add command -label $name -command [list ::layer::pick_state $name]
    }
    if {[llength $names] > 0} {
        .layer.states.pick configure -state normal
    } else {
        .layer.states.pick configure -state disabled
    }
}

# Puts a saved name picked from the menu into the field, as the combobox does.
proc ::layer::pick_state {name} {
    set field .layer.states.name
    $field delete 0 end
    $field insert 0 $name
}

proc ::layer::states_set {name1 name2 op} {
    if {$op eq "unset"} {
        ::layer::trace_scalar states ::layer::states_set
    }
    ::layer::show_states
}

# Save, Restore or Delete on the name in the field, exactly as typed, as one argument. An empty
# field names no state: nothing is run, and the message line asks for a name. Saving over a
# saved name asks first.
proc ::layer::on_state {action} {
    set name [.layer.states.name get]
    if {$name eq ""} {
        ::layer::confirm_hide
        ::layer::say "Type or pick a state's name"
        return
    }
    if {$action eq "save" && [lsearch -exact [::layer::saved_states] $name] >= 0} {
        ::layer::confirm "Replace the saved state \"$name\"?" "Replace" \
            [list ::layer::state_command save $name]
        return
    }
    ::layer::state_command $action $name
}

proc ::layer::state_command {action name} {
    ::layer::act [list ::layer::words "State $name [::layer::past $action]"] \
        voklayer_${action}state $name
}

# --- The question in the panel ---------------------------------------------------------------
#
# A question the panel asks before an action it cannot take back by itself (saving over a saved
# state): its text, the button that goes ahead and Cancel, above the message line, until one is
# pressed or another action starts.

proc ::layer::build_confirm {f} {
    ::layer::make frame $f {}
    ::layer::make label $f.text {-text "" -anchor w}
    ::layer::make button $f.yes {-text "Replace"} {-style LayerAction.TButton} {-padx 6 -pady 1}
    ::layer::make button $f.no {-text "Cancel" -command ::layer::confirm_cancel} \
        {-style LayerAction.TButton} {-padx 6 -pady 1}
    pack $f.text -side left -fill x -expand 1
    pack $f.no $f.yes -side right -padx {4 0}
    return $f
}

proc ::layer::confirm {text yes command} {
    set f .layer.confirm
    $f.text configure -text $text
    $f.yes configure -text $yes -command [list ::layer::confirmed $command]
    grid $f
    ::layer::say ""
    focus $f.yes
}

proc ::layer::confirmed {command} {
    ::layer::confirm_hide
    uplevel #0 $command
}

proc ::layer::confirm_cancel {} {
    ::layer::confirm_hide
    ::layer::say "Nothing replaced"
}

# Escape answers the question the panel is asking, as Cancel does; with none asked, it closes
# the panel.
proc ::layer::escape {} {
    if {[winfo exists .layer.confirm] && [winfo manager .layer.confirm] ne ""} {
        ::layer::confirm_cancel
        return
    }
    ::layer::close
}

proc ::layer::confirm_hide {} {
    if {[winfo exists .layer.confirm]} {
        grid remove .layer.confirm
    }
}

# --- Running the plug-in's commands --------------------------------------------------------

# Runs a plug-in command at global level. An error (the plug-in missing, a bad argument) is
# shown to the user once, here, instead of escaping into the event loop. Returns 1 on success;
# the error's text stays in ::layer::failure.
proc ::layer::run {args} {
    variable failure
    if {[catch {uplevel #0 $args} message]} {
        set failure $message
        ::layer::report_error $args $message
        return 0
    }
    return 1
}

# Runs a plug-in command the user asked for in the panel, and says on the message line how it
# went: the plug-in's own message when it gave one, else the panel's words, which the command
# prefix own returns once the command has run (so they can tell what it did). Returns 1 on
# success.
proc ::layer::act {own args} {
    variable failure
    ::layer::confirm_hide
    set ::layer::message ""
    if {![eval [linsert $args 0 ::layer::run]]} {
        ::layer::say "Not done: $failure"
        return 0
    }
    set text [::layer::plugin_message]
    if {$text eq ""} {
        set text [uplevel #0 $own]
    }
    ::layer::say $text
    return 1
}

proc ::layer::words {text} {
    return $text
}

# The plug-in's latest message, without the "layer : " its messages start with in the host's
# status line, where it tells them from others.
proc ::layer::plugin_message {} {
    set text [string trim [::layer::plain message]]
    regsub {^layer\s*:\s*} $text {} text
    return [string toupper $text 0 0]
}

# Shows text on the message line.
proc ::layer::say {text} {
    if {[winfo exists .layer.message]} {
        .layer.message configure -text $text
    }
}

# Shows one failed command in a message box. A second failure while a box is already up (an
# automatic refresh, say) is not stacked on top of it. Tk 8.4's box has no -detail: the detail
# goes under the message there.
proc ::layer::report_error {command message} {
    variable reporting
    if {[info exists reporting] && $reporting} {
        return
    }
    set reporting 1
    set parent .layer
    if {![winfo exists $parent] || ![winfo ismapped $parent]} {
        set parent .
    }
    set text "The layers command \"[join $command]\" failed."
    set options [list -parent $parent -icon error -type ok -title "Layers"]
    if {[package vcompare [package present Tk] 8.5] >= 0} {
        lappend options -message $text -detail $message
    } else {
        lappend options -message "$text\n\n$message"
    }
    catch {eval [linsert $options 0 tk_messageBox]}
    set reporting 0
}

# --- The objects in no layer -----------------------------------------------------------------

# 1 when the plug-in has the command for the objects in no layer.
proc ::layer::has_nolayer {} {
    expr {[llength [info commands voklayer_nolayer]] > 0}
}

# The row of the objects in no layer works where the plug-in has its command, and is greyed
# where it has not.
proc ::layer::offer_nolayer {} {
    set on [::layer::has_nolayer]
    foreach control {state select deselect} {
        ::layer::enable .layer.frmnone.$control $on
    }
}

# The count of the objects in no layer, where the plug-in sets it as ::layer::nolayer rather
# than configuring the label itself.
proc ::layer::nolayer_set {name1 name2 op} {
    if {$op eq "unset"} {
        ::layer::trace_scalar nolayer ::layer::nolayer_set
    }
    ::layer::show_nolayer_count
}

proc ::layer::show_nolayer_count {} {
    set count [::layer::plain nolayer]
    if {[winfo exists .layer.frmnone.count] && [string is integer -strict $count]} {
        .layer.frmnone.count configure -text $count
    }
}

# --- The two switches ----------------------------------------------------------------------
#
# The plug-in sets ::layer::usedata and ::layer::auto itself whenever its switches change. The
# panel writes them only where the plug-in did not: ::layer::written(name) counts the writes
# while one of the panel's commands runs.

proc ::layer::note_write {name args} {
    variable written
    if {[info exists written($name)]} {
        incr written($name)
    }
}

# Runs a plug-in command as ::layer::act does, counting the writes to the switch variables
# meanwhile. Returns 1 on success; written(usedata) and written(auto) say whether the plug-in
# set them.
proc ::layer::act_watching {own args} {
    variable written
    set written(usedata) 0
    set written(auto) 0
    return [eval [linsert $args 0 ::layer::act $own]]
}

# The check buttons' -command runs after Tk has flipped the variable. If the plug-in refuses
# the change without saying what its state is now, the box is put back so it keeps showing the
# plug-in's real state.
proc ::layer::usedata_changed {} {
    variable usedata
    variable written
    set before [expr {$usedata ? 0 : 1}]
    if {$usedata} {
        set own "Layers are stored in the objects' data"
    } else {
        set own "Layers are no longer stored in the objects' data"
    }
    if {![::layer::act_watching [list ::layer::words $own] voklayer_usedata \
        [expr {$usedata ? 1 : 0}]] && !$written(usedata)} {
        set usedata $before
    }
}

proc ::layer::auto_changed {} {
    variable auto
    variable written
    set before [expr {$auto ? 0 : 1}]
    if {$auto} {
        set command voklayer_register_callback
        set own "Layers follow objects added or removed"
    } else {
        set command voklayer_unregister_callback
        set own "Layers no longer follow objects added or removed"
    }
    if {![::layer::act_watching [list ::layer::words $own] $command] && !$written(auto)} {
        set auto $before
    }
}

# Empties every layer. The plug-in's new table starts with the data switch off and the watcher
# unregistered, which it says itself; if the plug-in failed, nothing was cleared and the
# panel is left as it was.
proc ::layer::clear {} {
    variable written
    if {![::layer::act_watching [list ::layer::words "Layers cleared"] voklayer_clear]} {
        return
    }
    for {set i 0} {$i < 10} {incr i} {
        .layer.frm$i.txtobjs$i configure -text 0
    }
    foreach name {usedata auto} {
        if {!$written($name)} {
            set ::layer::$name 0
        }
    }
}

# Hides the panel, sends any name being typed and lets the plug-in stop keeping the selection
# marks. The widgets stay, so the plug-in can keep updating the counts while it is closed and
# reopening shows the same window.
proc ::layer::close {} {
    if {![winfo exists .layer]} {
        return
    }
    ::layer::commit_names
    ::layer::confirm_hide
    ::layer::tip_hide
    wm withdraw .layer
    ::layer::run voklayer_selectionmarks 0
}
