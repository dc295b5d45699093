# The layers dialog: ten layers (0-9), each with its switch, lock, name, member count and
# buttons acting on the whole layer; the saved layer states; the plug-in's two switches.
#
# The host sources this file at start-up, before the plug-in has registered its voklayer_*
# commands and possibly before Tk is loaded, so sourcing only defines procedures; nothing runs
# and no window is made until the Tools menu entry evaluates layer_dialog.
#
# Written for every Tcl/Tk from 8.4 to 9.0: no Tcl newer than 8.4 ({*}, dict, lassign, max()
# in expr, in/ni), the themed (ttk) widgets where the Tk has them and the classic ones where it
# has not, and nothing Tk 9.0 removed. The file is plain ASCII, so the system encoding an older
# Tcl reads it in cannot change it, and so is every word the dialog shows of its own: a Tk that
# draws with the X server's core fonts (8.4, and 8.5 built without Xft) has no glyph for most
# other characters and shows their \uXXXX escape instead.
#
# The plug-in talks back in two ways. It configures the count labels directly:
#     .layer.frm<i>.txtobjs<i> configure -text N
# Closing the dialog only withdraws it, so once the dialog has been opened those labels stay
# valid for as long as the interpreter lives. And it sets variables in ::layer, which the
# dialog follows:
#     usedata, auto      0 or 1: the use-data switch and the watcher (the two check boxes)
#     state(i)           shown, hidden or empty (not set): layer i's switch
#     name(i)            layer i's name, empty for none
#     selected(i)        1 when a selected object is in layer i (kept while the dialog is open)
#     locked(i)          1 when layer i is locked, else 0
#     states             the names of the saved layer states, a Tcl list in their order
# A variable that does not exist yet counts as empty (or 0). Their values are data: they are
# shown through -textvariable or configure, never evaluated.

namespace eval ::layer {}

# Opens the dialog, or raises it if it is already open; either way the counts are refreshed
# from the plug-in and the plug-in starts keeping the selection marks. Returns once the window
# is shown.
proc layer_dialog {} {
    ::layer::require_tk

    set w .layer
    if {![winfo exists $w]} {
        ::layer::build $w
    }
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

# 1 when this Tk has every themed widget the dialog uses (Tk 8.5 on), else 0: the dialog is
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
# only to the classic one. The options are the dialog's own constants, never the plug-in's data.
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
    wm resizable $w 0 0
    wm protocol $w WM_DELETE_WINDOW ::layer::close
    bind $w <Escape> ::layer::close

    $w configure -padx 10 -pady 8
    if {$themed} {
        # A classic toplevel keeps its own background; match the theme's so the ttk widgets do
        # not sit on a differently coloured ground.
        $w configure -background [ttk::style lookup . -background]
        ttk::style configure LayerHeader.TLabel -font [::layer::heading_font]
        ttk::style configure LayerAction.TButton -padding {8 1} -width 0
    }

    set rows [list [::layer::build_header $w.header]]
    for {set i 0} {$i < 10} {incr i} {
        lappend rows [::layer::build_row $w $i]
    }
    ::layer::align_columns $rows

    ::layer::make separator $w.sep {} {-orient horizontal}
    ::layer::build_states $w.states

    ::layer::make checkbutton $w.usedata [list -text "Store layers in the objects' data" \
        -variable ::layer::usedata -command ::layer::usedata_changed]
    ::layer::make checkbutton $w.auto [list \
        -text "Refresh automatically when objects are added or removed" \
        -variable ::layer::auto -command ::layer::auto_changed]

    ::layer::make frame $w.buttons {}
    ::layer::make button $w.showall [list -text "Show all" \
        -command [list ::layer::run voklayer_showall]]
    ::layer::make button $w.isolatesel [list -text "Isolate selected" \
        -command [list ::layer::run voklayer_isolateselection]]
    ::layer::make button $w.refresh [list -text "Refresh from data" \
        -command [list ::layer::run voklayer_refreshlayerlist]]
    ::layer::make button $w.clear {-text "Clear layers" -command ::layer::clear}
    ::layer::make button $w.close {-text "Close" -command ::layer::close}
    # The buttons keep their fixed names directly under .layer and are laid out in the frame.
    pack $w.showall -in $w.buttons -side left
    pack $w.isolatesel -in $w.buttons -side left -padx {6 0}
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
    grid $w.states -row $r -column 0 -sticky w -pady {0 6}
    incr r
    grid $w.usedata -row $r -column 0 -sticky w -pady 1
    incr r
    grid $w.auto -row $r -column 0 -sticky w -pady 1
    incr r
    grid $w.buttons -row $r -column 0 -sticky ew -pady {12 2}

    ::layer::follow_plugin

    update idletasks
    wm minsize $w [winfo reqwidth $w] [winfo reqheight $w]
}

# The columns of a layer row, and of the heading above them.
#   0 mark   1 number   2 name   3 count   4 move   5 lock   6 switch   7-9 show hide isolate
#   10-11 select deselect
# The column headings, laid out on the same columns as the layer rows. Returns the frame.
proc ::layer::build_header {f} {
    ::layer::make frame $f {}
    set headings {
        0 2 center Layer
        2 1 center Name
        3 1 center Objects
        4 1 center Move
        5 1 center Lock
        6 4 center Visibility
        10 2 center Selection
    }
    set font [::layer::heading_font]
    foreach {column span anchor text} $headings {
        set label $f.h$column
        ::layer::make label $label [list -text $text -anchor $anchor] \
            {-style LayerHeader.TLabel} [list -font $font]
        grid $label -row 0 -column $column -columnspan $span -sticky ew -padx 3
    }
    return $f
}

# One layer's row: its selection mark, number, name, member count, the move button, its lock,
# its switch and the show/hide/isolate and select/deselect actions. Returns the frame.
proc ::layer::build_row {w i} {
    set f $w.frm$i
    ::layer::make frame $f {}
    # The mark: a star while a selected object is in the layer.
    ::layer::make label $f.mark {-text "" -anchor center -width 2 -foreground #2b66c8}
    ::layer::make label $f.number [list -text $i -anchor center]
    ::layer::make entry $f.name [list -width 16 -textvariable ::layer::edit($i)]
    ::layer::make label $f.txtobjs$i {-text 0 -width 6 -anchor center}
    ::layer::make button $f.move [list -text "Move here" \
        -command [list ::layer::run voklayer_move $i]] {-style LayerAction.TButton} {-padx 6 -pady 1}
    # The lock and the switch at a glance are classic buttons in either Tk: coloured words, not
    # controls that look like the others.
    button $f.lock -width 8 -relief flat -overrelief raised -borderwidth 1 -padx 2 -pady 0 \
        -highlightthickness 0 -command [list ::layer::toggle_lock $i]
    button $f.state -width 6 -relief flat -overrelief raised -borderwidth 1 -padx 2 -pady 0 \
        -highlightthickness 0 -command [list ::layer::toggle $i]
    set cells [list $f.mark $f.number $f.name $f.txtobjs$i $f.move $f.lock $f.state]
    set actions {
        show     "Show"     voklayer_show
        hide     "Hide"     voklayer_hide
        isolate  "Isolate"  voklayer_isolate
        select   "Select"   voklayer_select
        deselect "Deselect" voklayer_deselect
    }
    foreach {name text command} $actions {
        ::layer::make button $f.$name [list -text $text -command [list ::layer::run $command $i]] \
            {-style LayerAction.TButton} {-padx 6 -pady 1}
        lappend cells $f.$name
    }
    set column 0
    foreach cell $cells {
        grid $cell -row 0 -column $column -sticky ew -padx 3 -pady 1
        incr column
    }
    grid configure $f.mark -padx {0 0}
    grid configure $f.move -padx {3 10}
    grid configure $f.lock -padx {3 10}
    grid configure $f.isolate -padx {3 10}

    bind $f.name <Return> [list ::layer::commit_name $i]
    bind $f.name <KP_Enter> [list ::layer::commit_name $i]
    bind $f.name <Escape> [list ::layer::cancel_name $i]
    return $f
}

# Rows live in separate frames, so their grids do not share columns; give every frame's column
# the width of the widest single-column cell in it, plus that column's padding, so the table
# lines up. The five show/hide/isolate/select/deselect buttons share one width so the groups
# look even.
proc ::layer::align_columns {frames} {
    set columns 12
    set first_action 7
    update idletasks
    set contents {}
    set paddings {}
    for {set column 0} {$column < $columns} {incr column} {
        set widest 0
        set padding 0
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
                set widest [::layer::larger $widest [winfo reqwidth $cell]]
                set padding [::layer::larger $padding \
                    [expr {[lindex $padx 0] + [lindex $padx 1]}]]
            }
        }
        lappend contents $widest
        lappend paddings $padding
    }
    set button_width 0
    foreach width [lrange $contents $first_action end] {
        set button_width [::layer::larger $button_width $width]
    }
    for {set column $first_action} {$column < $columns} {incr column} {
        lset contents $column $button_width
    }
    foreach f $frames {
        for {set column 0} {$column < $columns} {incr column} {
            set width [expr {[lindex $contents $column] + [lindex $paddings $column]}]
            grid columnconfigure $f $column -minsize $width
        }
    }
}

proc ::layer::larger {a b} {
    if {$a > $b} {
        return $a
    }
    return $b
}

# --- Following the plug-in's variables -----------------------------------------------------

# Shows the plug-in's current switches, locks, names, marks and saved states, and follows every
# later change. The traces stay for as long as the interpreter lives, as the widgets do.
proc ::layer::follow_plugin {} {
    foreach name {state locked name selected} {
        ::layer::trace_variable $name
    }
    ::layer::trace_states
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
    ::layer::show_states
}

# Each variable is traced once, however often the dialog is built.
proc ::layer::trace_variable {name} {
    set command [list ::layer::plugin_set $name]
    trace remove variable ::layer::$name {write unset} $command
    trace add variable ::layer::$name {write unset} $command
}

# Shows layer i's part of one of the followed variables.
proc ::layer::show {name i} {
    if {![winfo exists .layer.frm$i]} {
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
# element's index is taken from the trace, and only when it is a layer number; the value is read
# from the variable.
proc ::layer::plugin_set {name array index op} {
    if {$index eq ""} {
        # The whole array was unset: its traces went with it. Follow the next one.
        if {$op eq "unset"} {
            ::layer::trace_variable $name
            for {set i 0} {$i < 10} {incr i} {
                ::layer::show $name $i
            }
        }
        return
    }
    if {[regexp {^[0-9]$} $index]} {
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

# A row's button in its plain look: grey text on the window's own background.
proc ::layer::paint_plain {b text} {
    set ground [[winfo toplevel $b] cget -background]
    $b configure -text $text -foreground #808080 -background $ground \
        -activeforeground #505050 -activebackground $ground
}

# The switch of layer i at a glance: "Shown" on green, "Hidden" on red, a grey dash when not set.
proc ::layer::show_state {i} {
    set b .layer.frm$i.state
    set state [::layer::value state $i]
    if {$state eq "shown"} {
        $b configure -text "Shown" -foreground #1d6b30 -background #d6efda \
            -activeforeground #1d6b30 -activebackground #c2e6c8
    } elseif {$state eq "hidden"} {
        $b configure -text "Hidden" -foreground #8e1f1f -background #f4d8d8 \
            -activeforeground #8e1f1f -activebackground #ecc4c4
    } else {
        ::layer::paint_plain $b "-"
    }
}

# Clicking the switch toggles the layer: a shown layer is hidden, any other shown.
proc ::layer::toggle {i} {
    if {[::layer::value state $i] eq "shown"} {
        ::layer::run voklayer_hide $i
    } else {
        ::layer::run voklayer_show $i
    }
}

# The lock of layer i at a glance: "Locked" on amber while the plug-in says the layer is locked,
# a grey "Unlocked" otherwise.
proc ::layer::show_lock {i} {
    set b .layer.frm$i.lock
    if {[::layer::value locked $i] eq "1"} {
        $b configure -text "Locked" -foreground #7a4a00 -background #f5e2b8 \
            -activeforeground #7a4a00 -activebackground #ecd3a0
    } else {
        ::layer::paint_plain $b "Unlocked"
    }
}

# Clicking the lock asks the plug-in for the other one: a locked layer is unlocked, any other
# locked. The lock shown changes only when the plug-in sets ::layer::locked.
proc ::layer::toggle_lock {i} {
    if {[::layer::value locked $i] eq "1"} {
        ::layer::run voklayer_lock $i 0
    } else {
        ::layer::run voklayer_lock $i 1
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

# --- Names, edited in place ----------------------------------------------------------------
#
# The entry shows ::layer::edit(i), the dialog's own copy; ::layer::shown(i) is the plug-in's
# name it was last given. Typing changes only the copy, so the plug-in's variable is never
# written by the dialog. Return renames, Escape (or closing the dialog) goes back to the name.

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
}

# 1 while the entry of layer i holds text the user has not yet sent or cancelled.
proc ::layer::editing {i} {
    variable edit
    variable shown
    return [expr {[info exists shown($i)] && $edit($i) ne $shown($i)}]
}

# Return in a name: the typed text goes to the plug-in as one argument, exactly as typed. The
# entry then shows whatever name the plug-in keeps (a refused rename leaves the old one).
proc ::layer::commit_name {i} {
    variable edit
    if {![::layer::editing $i]} {
        return
    }
    ::layer::run voklayer_rename $i $edit($i)
    set edit($i) [::layer::value name $i]
    set ::layer::shown($i) $edit($i)
}

# Escape in a name being edited puts the name back, and goes no further; in a name not being
# edited it closes the dialog, as everywhere else in it.
proc ::layer::cancel_name {i} {
    if {![::layer::editing $i]} {
        return
    }
    set ::layer::edit($i) $::layer::shown($i)
    return -code break
}

# --- Saved layer states ---------------------------------------------------------------------
#
# A saved state is every layer's switch and lock under a name. The bar holds the name, typed or
# picked from the saved ones, and the buttons that save, restore and delete the state of that
# name. Themed, the name is a combobox listing the saved names; classic (Tk 8.4 has no
# combobox), an entry with a menu button beside it, .layer.states.pick, whose menu lists them.

proc ::layer::build_states {f} {
    variable themed
    ::layer::make frame $f {}
    ::layer::make label $f.label {-text "Saved state:"}
    set cells [list $f.label]
    if {$themed} {
        ttk::combobox $f.name -width 24
        lappend cells $f.name
    } else {
        entry $f.name -width 24
        menubutton $f.pick -text "Saved" -indicatoron 1 -relief raised -borderwidth 1 \
            -padx 4 -pady 1 -direction below -menu $f.pick.menu
        menu $f.pick.menu -tearoff 0
        lappend cells $f.name $f.pick
    }
    foreach {name text command} {
        save    "Save"    voklayer_savestate
        restore "Restore" voklayer_restorestate
        delete  "Delete"  voklayer_deletestate
    } {
        ::layer::make button $f.$name [list -text $text \
            -command [list ::layer::run_on_state $command]] \
            {-style LayerAction.TButton} {-padx 6 -pady 1}
        lappend cells $f.$name
    }
    foreach cell $cells {
        pack $cell -side left -padx {0 6}
    }
    pack configure $f.name -padx {0 3}
    return $f
}

# The saved names as the plug-in set them; none while ::layer::states is not set, or is not a
# list.
proc ::layer::saved_states {} {
    if {![info exists ::layer::states] || [array exists ::layer::states]} {
        return {}
    }
    set names $::layer::states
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

# The trace on ::layer::states, once however often the dialog is built; unsetting the variable
# takes its traces with it, so the next one is followed too.
proc ::layer::trace_states {} {
    set command ::layer::states_set
    trace remove variable ::layer::states {write unset} $command
    trace add variable ::layer::states {write unset} $command
}

proc ::layer::states_set {name1 name2 op} {
    if {$op eq "unset"} {
        ::layer::trace_states
    }
    ::layer::show_states
}

# Runs a state command on the name in the field, exactly as typed, as one argument; an empty
# field names no state, and nothing is run.
proc ::layer::run_on_state {command} {
    set name [.layer.states.name get]
    if {$name eq ""} {
        return
    }
    ::layer::run $command $name
}

# --- Running the plug-in's commands --------------------------------------------------------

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

# --- The two switches ----------------------------------------------------------------------
#
# The plug-in sets ::layer::usedata and ::layer::auto itself whenever its switches change. The
# dialog writes them only where the plug-in did not: ::layer::written(name) counts the writes
# while one of the dialog's commands runs.

proc ::layer::note_write {name args} {
    variable written
    if {[info exists written($name)]} {
        incr written($name)
    }
}

# Runs a plug-in command, counting the writes to the switch variables meanwhile. Returns 1 on
# success; written(usedata) and written(auto) say whether the plug-in set them.
proc ::layer::run_watching {args} {
    variable written
    set written(usedata) 0
    set written(auto) 0
    return [eval [linsert $args 0 ::layer::run]]
}

# The check buttons' -command runs after Tk has flipped the variable. If the plug-in refuses
# the change without saying what its state is now, the box is put back so it keeps showing the
# plug-in's real state.
proc ::layer::usedata_changed {} {
    variable usedata
    variable written
    set before [expr {$usedata ? 0 : 1}]
    if {![::layer::run_watching voklayer_usedata [expr {$usedata ? 1 : 0}]] &&
        !$written(usedata)} {
        set usedata $before
    }
}

proc ::layer::auto_changed {} {
    variable auto
    variable written
    set before [expr {$auto ? 0 : 1}]
    set command [expr {$auto ? "voklayer_register_callback" : "voklayer_unregister_callback"}]
    if {![::layer::run_watching $command] && !$written(auto)} {
        set auto $before
    }
}

# Empties every layer. The plug-in's new table starts with the data switch off and the watcher
# unregistered, which it says itself; if the plug-in failed, nothing was cleared and the
# dialog is left as it was.
proc ::layer::clear {} {
    variable written
    if {![::layer::run_watching voklayer_clear]} {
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

# Hides the dialog, cancels any name being typed and lets the plug-in stop keeping the
# selection marks. The widgets stay, so the plug-in can keep updating the counts while it is
# closed and reopening shows the same window.
proc ::layer::close {} {
    if {![winfo exists .layer]} {
        return
    }
    wm withdraw .layer
    for {set i 0} {$i < 10} {incr i} {
        if {[::layer::editing $i]} {
            set ::layer::edit($i) $::layer::shown($i)
        }
    }
    ::layer::run voklayer_selectionmarks 0
}
