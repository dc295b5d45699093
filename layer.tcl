# The layers dialog: ten layers (0-9), each with its member count and buttons acting on the
# whole layer, plus the plug-in's two switches.
#
# The host sources this file at start-up, before the plug-in has registered its voklayer_*
# commands and possibly before Tk is loaded, so sourcing only defines procedures; nothing runs
# and no window is made until the Tools menu entry evaluates layer_dialog.
#
# The plug-in talks back by configuring the count labels directly:
#     .layer.frm<i>.txtobjs<i> configure -text N
# Closing the dialog only withdraws it, so once the dialog has been opened those labels stay
# valid for as long as the interpreter lives.
#
# The switches' state lives in ::layer::usedata and ::layer::auto. They outlive the window, as
# the plug-in's own state does; the plug-in may set them itself if its state changes elsewhere.

namespace eval ::layer {}

# Opens the dialog, or raises it if it is already open; either way the counts are refreshed
# from the plug-in. Returns once the window is shown.
proc layer_dialog {} {
    package require Tk 8.6

    set w .layer
    if {![winfo exists $w]} {
        ::layer::build $w
    }
    wm deiconify $w
    raise $w
    focus $w.close
    ::layer::run voklayer_refreshlayerlist
    return
}

# Builds the whole window, withdrawn until layer_dialog shows it.
proc ::layer::build {w} {
    foreach name {usedata auto} {
        if {![info exists ::layer::$name]} {
            set ::layer::$name 0
        }
    }

    toplevel $w -class LayerDialog
    wm withdraw $w
    wm title $w "Layers"
    wm resizable $w 0 0
    wm protocol $w WM_DELETE_WINDOW ::layer::close
    bind $w <Escape> ::layer::close

    # A classic toplevel keeps its own background; match the theme's so the ttk widgets do not
    # sit on a differently coloured ground.
    $w configure -background [ttk::style lookup . -background] -padx 10 -pady 8

    ttk::style configure LayerHeader.TLabel -font TkHeadingFont
    ttk::style configure LayerAction.TButton -padding {6 1}

    set rows [list [::layer::build_header $w.header]]
    for {set i 0} {$i < 10} {incr i} {
        lappend rows [::layer::build_row $w $i]
    }
    ::layer::align_columns $rows

    ttk::separator $w.sep -orient horizontal

    ttk::checkbutton $w.usedata -text "Store layers in the objects' data" \
        -variable ::layer::usedata -command ::layer::usedata_changed
    ttk::checkbutton $w.auto -text "Refresh automatically when objects are added or removed" \
        -variable ::layer::auto -command ::layer::auto_changed

    ttk::frame $w.buttons
    ttk::button $w.refresh -text "Refresh from data" \
        -command [list ::layer::run voklayer_refreshlayerlist]
    ttk::button $w.clear -text "Clear layers" -command ::layer::clear
    ttk::button $w.close -text "Close" -command ::layer::close
    # The buttons keep their fixed names directly under .layer and are laid out in the frame.
    pack $w.close $w.clear $w.refresh -in $w.buttons -side right -padx {6 0}

    grid columnconfigure $w 0 -weight 1
    set r 0
    foreach row $rows {
        grid $row -row $r -column 0 -sticky w
        incr r
    }
    grid configure $w.header -pady {0 4}
    grid $w.sep -row $r -column 0 -sticky ew -pady 8
    incr r
    grid $w.usedata -row $r -column 0 -sticky w -pady 1
    incr r
    grid $w.auto -row $r -column 0 -sticky w -pady 1
    incr r
    grid $w.buttons -row $r -column 0 -sticky ew -pady {12 2}

    update idletasks
    wm minsize $w [winfo reqwidth $w] [winfo reqheight $w]
}

# The column headings, laid out on the same columns as the layer rows. Returns the frame.
proc ::layer::build_header {f} {
    ttk::frame $f
    set headings {
        0 1 center Layer
        1 1 center Objects
        2 1 center Move
        3 2 center Visibility
        5 2 center Selection
    }
    foreach {column span anchor text} $headings {
        set label $f.h$column
        ttk::label $label -text $text -style LayerHeader.TLabel -anchor $anchor
        grid $label -row 0 -column $column -columnspan $span -sticky ew -padx 3
    }
    return $f
}

# One layer's row: its number, its member count and the five actions. Returns the frame.
proc ::layer::build_row {w i} {
    set f $w.frm$i
    ttk::frame $f
    ttk::label $f.number -text $i -anchor center
    ttk::label $f.txtobjs$i -text 0 -width 6 -anchor center
    set actions {
        move     "Move here" voklayer_move
        show     "Show"      voklayer_show
        hide     "Hide"      voklayer_hide
        select   "Select"    voklayer_select
        deselect "Deselect"  voklayer_deselect
    }
    set cells [list $f.number $f.txtobjs$i]
    foreach {name text command} $actions {
        ttk::button $f.$name -text $text -style LayerAction.TButton \
            -command [list ::layer::run $command $i]
        lappend cells $f.$name
    }
    set column 0
    foreach cell $cells {
        grid $cell -row 0 -column $column -sticky ew -padx 3 -pady 1
        incr column
    }
    # The move column stands apart from the show/hide and select/deselect pairs.
    grid configure $f.move -padx {3 10}
    grid configure $f.hide -padx {3 10}
    return $f
}

# Rows live in separate frames, so their grids do not share columns; give every frame's column
# the width of the widest single-column cell in it, plus that column's padding, so the table
# lines up. The four show/hide/select/deselect buttons share one width so the pairs look even.
proc ::layer::align_columns {frames} {
    update idletasks
    set contents {}
    set paddings {}
    for {set column 0} {$column < 7} {incr column} {
        set widest 0
        set padding 0
        foreach f $frames {
            foreach cell [grid slaves $f -row 0 -column $column] {
                set info [grid info $cell]
                if {[dict get $info -columnspan] != 1} {
                    continue
                }
                set padx [dict get $info -padx]
                if {[llength $padx] == 1} {
                    lappend padx $padx
                }
                set widest [expr {max($widest, [winfo reqwidth $cell])}]
                set padding [expr {max($padding, [lindex $padx 0] + [lindex $padx 1])}]
            }
        }
        lappend contents $widest
        lappend paddings $padding
    }
    set button_width [tcl::mathfunc::max {*}[lrange $contents 3 6]]
    set contents [lreplace $contents 3 6 $button_width $button_width $button_width $button_width]
    foreach f $frames {
        for {set column 0} {$column < 7} {incr column} {
            set width [expr {[lindex $contents $column] + [lindex $paddings $column]}]
            grid columnconfigure $f $column -minsize $width
        }
    }
}

# Runs a plug-in command at global level. An error (the plug-in missing, a bad argument) is
# shown to the user once, here, instead of escaping into the event loop. Returns 1 on success.
proc ::layer::run {args} {
    if {[catch {uplevel #0 $args} message]} {
        ::layer::report_error $args $message
        return 0
    }
    return 1
}

# Shows one failed command in a message box. A second failure while a box is already up (an
# automatic refresh, say) is not stacked on top of it.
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
    catch {
        tk_messageBox -parent $parent -icon error -type ok -title "Layers" \
            -message "The layers command \"[join $command]\" failed." -detail $message
    }
    set reporting 0
}

# The check buttons' -command runs after Tk has flipped the variable. If the plug-in refuses
# the change, the box is put back so it keeps showing the plug-in's real state.
proc ::layer::usedata_changed {} {
    variable usedata
    if {![::layer::run voklayer_usedata [expr {$usedata ? 1 : 0}]]} {
        set usedata [expr {!$usedata}]
    }
}

proc ::layer::auto_changed {} {
    variable auto
    set command [expr {$auto ? "voklayer_register_callback" : "voklayer_unregister_callback"}]
    if {![::layer::run $command]} {
        set auto [expr {!$auto}]
    }
}

# Empties every layer. The plug-in's new table starts with the data switch off and the watcher
# unregistered, so the dialog follows suit; if the plug-in failed, nothing was cleared and the
# dialog is left as it was.
proc ::layer::clear {} {
    if {![::layer::run voklayer_clear]} {
        return
    }
    for {set i 0} {$i < 10} {incr i} {
        .layer.frm$i.txtobjs$i configure -text 0
    }
    set ::layer::usedata 0
    set ::layer::auto 0
}

# Hides the dialog. The widgets stay, so the plug-in can keep updating the counts while it is
# closed and reopening shows the same window.
proc ::layer::close {} {
    if {[winfo exists .layer]} {
        wm withdraw .layer
    }
}
