# What the dialog's tests share: the stand-in plug-in, message boxes answered as a user would,
# the table of every widget and button, and the end of a run. Each test file sources this first:
#     source [file join [file dirname [info script]] support.tcl]
# and ends with finish_dialog_tests. They run in every Tk from 8.4 to 9.0
# (scripts/tk-versions.sh), so they are written in the Tcl of 8.4, with lmap and lassign from
# ../lib/older_tcl.tcl where the Tcl lacks them.

package require tcltest 2
namespace import ::tcltest::*
package require Tk
wm withdraw .
source [file join [file dirname [info script]] .. lib older_tcl.tcl]
source [file join [file dirname [info script]] .. lib dialog_view.tcl]

set script [file normalize [file join [file dirname [info script]] .. .. layer.tcl]]

# --- The stand-in plug-in ------------------------------------------------------------------

set plugin_commands {
    voklayer_move voklayer_show voklayer_hide voklayer_select voklayer_deselect
    voklayer_usedata voklayer_clear voklayer_refreshlayerlist
    voklayer_register_callback voklayer_unregister_callback
    voklayer_isolate voklayer_showall voklayer_rename voklayer_selectionmarks
    voklayer_lock voklayer_savestate voklayer_restorestate voklayer_deletestate
    voklayer_isolateselection voklayer_nolayer
}

# Every stand-in appends its own call ("voklayer_move 3") to ::calls.
proc install_plugin {} {
    foreach name $::plugin_commands {
        proc $name {args} {lappend ::calls [info level 0]}
    }
}

# Replaces one stand-in with a command that fails as a broken plug-in would.
proc break_command {name} {
    proc $name {args} {
        lappend ::calls [info level 0]
        error "layer table unavailable"
    }
}

proc take_calls {} {
    set taken $::calls
    set ::calls {}
    return $taken
}

# A fresh dialog and a fresh plug-in for each test.
proc fresh {} {
    catch {destroy .layer}
    foreach name {usedata auto state name selected locked states isolated nolayer message edit shown} {
        catch {unset ::layer::$name}
    }
    set ::calls {}
    set ::background_errors {}
    install_plugin
}

# --- Message boxes and background errors ---------------------------------------------------

# Tcl's own handler of background errors, in every version, calls bgerror.
proc bgerror {message} {
    lappend ::background_errors $message
}

# Runs script while answering every message box that appears; returns one {message detail}
# pair per box seen.
proc answering_message_boxes {script} {
    set ::boxes {}
    poll_message_boxes
    uplevel 1 $script
    update
    after cancel poll_message_boxes
    return $::boxes
}

proc poll_message_boxes {} {
    foreach box [lsearch -all -inline [all_windows .] *__tk__messagebox] {
        if {![winfo ismapped $box]} {
            continue
        }
        lappend ::boxes [message_box_texts $box]
        $box.ok invoke
    }
    after 50 poll_message_boxes
}

proc all_windows {w} {
    set found [list $w]
    foreach child [winfo children $w] {
        set found [concat $found [all_windows $child]]
    }
    return $found
}

proc shown {w} {
    update
    return [expr {[winfo exists $w] && [winfo ismapped $w]}]
}

proc counts {} {
    set texts {}
    for {set i 0} {$i < 10} {incr i} {
        lappend texts [.layer.frm$i.txtobjs$i cget -text]
    }
    return $texts
}

# --- Every widget and button ----------------------------------------------------------------

# Every widget of the dialog: {path class text}. Themed (ttk) widgets where the Tk has them,
# classic ones otherwise; the visibility and lock toggles are classic buttons in either, whose
# text is the state their icon shows. The saved state's name is a combobox, or in a classic Tk an
# entry with a menu button listing the saved names. An entry's or combobox's text is what it
# shows.
proc expected_widgets {themed} {
    set t [expr {$themed ? "T" : ""}]
    set expected [list \
        .layer.usedata  ${t}Checkbutton "Store layers in the objects' data" \
        .layer.auto     ${t}Checkbutton "Refresh automatically when objects are added or removed" \
        .layer.showall  ${t}Button      "Show all" \
        .layer.isolatesel ${t}Button    "Isolate selected" \
        .layer.refresh  ${t}Button      "Refresh from data" \
        .layer.clear    ${t}Button      "Clear layers" \
        .layer.close    ${t}Button      "Close" \
        .layer.message  ${t}Label       "" \
        .layer.states.label ${t}Label   "State:" \
        .layer.states.save ${t}Button   "Save" \
        .layer.states.restore ${t}Button "Restore" \
        .layer.states.delete ${t}Button "Delete" \
        .layer.frmnone.state Button     "-" \
        .layer.frmnone.label ${t}Label  "No layer" \
        .layer.frmnone.count ${t}Label  0 \
        .layer.frmnone.select ${t}Button "" \
        .layer.frmnone.deselect ${t}Button ""]
    if {$themed} {
        lappend expected .layer.states.name TCombobox ""
    } else {
        lappend expected .layer.states.name Entry "" .layer.states.pick Menubutton "Saved"
    }
    for {set i 0} {$i < 10} {incr i} {
        lappend expected .layer.frm$i.txtobjs$i ${t}Label 0 \
            .layer.frm$i.mark ${t}Label "" \
            .layer.frm$i.number ${t}Label $i \
            .layer.frm$i.name ${t}Entry "" \
            .layer.frm$i.state Button "-" \
            .layer.frm$i.lock Button "Unlocked" \
            .layer.frm$i.isolate ${t}Button "Isolate"
        foreach name {move select deselect} {
            lappend expected .layer.frm$i.$name ${t}Button ""
        }
    }
    return $expected
}

proc widget_text {path} {
    if {[string match *Entry [winfo class $path]] || [winfo class $path] eq "TCombobox"} {
        return [$path get]
    }
    return [$path cget -text]
}

# The widgets that are missing, of another class or text, or not shown.
proc check_widgets {themed} {
    update
    set wrong {}
    foreach {path class text} [expected_widgets $themed] {
        if {![winfo exists $path]} {
            lappend wrong "$path missing"
            continue
        }
        if {[winfo class $path] ne $class || [widget_text $path] ne $text} {
            lappend wrong "$path is [winfo class $path] \"[widget_text $path]\""
        }
        if {![winfo viewable $path]} {
            lappend wrong "$path not shown"
        }
    }
    return $wrong
}

# Every button and check box, with the one call it must make. The visibility toggles and locks
# are unset, so a click shows the layer or locks it; the saved state's name holds what
# press_every_button types there.
proc every_button {} {
    set table {}
    for {set i 0} {$i < 10} {incr i} {
        foreach {name command} {
            move voklayer_move isolate voklayer_isolate select voklayer_select
            deselect voklayer_deselect state voklayer_show
        } {
            lappend table .layer.frm$i.$name [list $command $i]
        }
        lappend table .layer.frm$i.lock [list voklayer_lock $i 1]
    }
    lappend table .layer.frmnone.state {voklayer_nolayer show} \
        .layer.frmnone.select {voklayer_nolayer select} \
        .layer.frmnone.deselect {voklayer_nolayer deselect}
    set state {Before take-off}
    lappend table .layer.states.save [list voklayer_savestate $state] \
        .layer.states.restore [list voklayer_restorestate $state] \
        .layer.states.delete [list voklayer_deletestate $state]
    lappend table .layer.showall voklayer_showall \
        .layer.isolatesel voklayer_isolateselection .layer.refresh voklayer_refreshlayerlist \
        .layer.clear voklayer_clear .layer.usedata {voklayer_usedata 1} \
        .layer.auto voklayer_register_callback .layer.close {voklayer_selectionmarks 0}
    return $table
}

# Every entry of the rows' menus, with the one call it must make: {row label call}. The locks
# are unset, so the last entry reads Lock.
proc every_menu_entry {} {
    set table {}
    foreach i {0 5 9} {
        foreach {label call} [list "Move selection here" [list voklayer_move $i] \
            Show [list voklayer_show $i] Hide [list voklayer_hide $i] \
            Isolate [list voklayer_isolate $i] Select [list voklayer_select $i] \
            Deselect [list voklayer_deselect $i] Lock [list voklayer_lock $i 1]] {
            lappend table .layer.frm$i $label $call
        }
    }
    foreach {label call} {
        Show {voklayer_nolayer show} Hide {voklayer_nolayer hide}
        Select {voklayer_nolayer select} Deselect {voklayer_nolayer deselect}
    } {
        lappend table .layer.frmnone $label $call
    }
    return $table
}

# Presses every button in turn; returns the ones that made other calls than their own.
proc press_every_button {} {
    type_state_name {Before take-off}
    set wrong {}
    foreach {path call} [every_button] {
        $path invoke
        set made [take_calls]
        if {$made ne [list $call]} {
            lappend wrong "$path called {$made}"
        }
    }
    return $wrong
}

# --- Layout ----------------------------------------------------------------------------------
#
# Where the parts of the dialog sit, whatever its layout: every widget shown lies inside the
# window and inside the widget that lays it out, and no two widgets laid out by the same grid or
# pack overlap. Written for Tcl 8.4 too (old_tk.test runs it with the newer commands hidden).

# The widgets shown under w, w first, depth first; other toplevels (menus, pop-downs) are left out.
proc shown_widgets {w} {
    if {![winfo ismapped $w]} {
        return {}
    }
    set found [list $w]
    foreach child [winfo children $w] {
        if {[winfo toplevel $child] eq [winfo toplevel $w]} {
            set found [concat $found [shown_widgets $child]]
        }
    }
    return $found
}

# A widget's box on the screen: left top right bottom.
proc screen_box {w} {
    set x [winfo rootx $w]
    set y [winfo rooty $w]
    list $x $y [expr {$x + [winfo width $w]}] [expr {$y + [winfo height $w]}]
}

proc box_inside {inner outer} {
    foreach {l t r b} $inner break
    foreach {ol ot or ob} $outer break
    expr {$l >= $ol && $t >= $ot && $r <= $or && $b <= $ob}
}

proc boxes_overlap {one other} {
    foreach {l t r b} $one break
    foreach {ol ot or ob} $other break
    expr {$l < $or && $ol < $r && $t < $ob && $ot < $b}
}

# The widget that lays w out (grid's or pack's -in), or its parent.
proc layout_master {w} {
    set manager [winfo manager $w]
    if {$manager eq "grid" || $manager eq "pack"} {
        array set info [$manager info $w]
        return $info(-in)
    }
    return [winfo parent $w]
}

# What is wrong with the layout of the dialog top: one text per fault, none when all is well.
proc layout_faults {top} {
    update
    set faults {}
    set window [screen_box $top]
    set widgets [shown_widgets $top]
    foreach w [lrange $widgets 1 end] {
        set box [screen_box $w]
        if {![box_inside $box $window]} {
            lappend faults "$w {$box} lies outside the window {$window}"
        }
        set master [layout_master $w]
        if {![box_inside $box [screen_box $master]]} {
            lappend faults "$w {$box} lies outside $master {[screen_box $master]}"
        }
    }
    foreach master $widgets {
        set laid_out {}
        foreach slave [concat [grid slaves $master] [pack slaves $master]] {
            if {[winfo ismapped $slave]} {
                lappend laid_out $slave
            }
        }
        set count [llength $laid_out]
        for {set i 0} {$i < $count} {incr i} {
            set one [lindex $laid_out $i]
            for {set j [expr {$i + 1}]} {$j < $count} {incr j} {
                set other [lindex $laid_out $j]
                if {[boxes_overlap [screen_box $one] [screen_box $other]]} {
                    lappend faults "$one {[screen_box $one]} overlaps $other {[screen_box $other]}"
                }
            }
        }
    }
    return $faults
}

# The dialog at its fullest: every layer named at length, counted in millions, locked, switched,
# marked, and saved states to pick from.
proc fill_dialog {} {
    for {set i 0} {$i < 10} {incr i} {
        set ::layer::name($i) "[string repeat "Wings and tail " 6]$i"
        set ::layer::locked($i) 1
        set ::layer::state($i) [expr {$i % 2 ? "hidden" : "shown"}]
        set ::layer::selected($i) 1
        .layer.frm$i.txtobjs$i configure -text 1234567
    }
    set ::layer::states {Before take-off {A much longer name for a saved state of the layers}}
    update
}

# --- End -----------------------------------------------------------------------------------

# Ends the run with status 1 when any test failed.
proc finish_dialog_tests {} {
    set failed $::tcltest::numTests(Failed)
    # With Tk loaded, cleanupTests would itself exit with status 0 unless told the run is
    # interactive; keep control so a failure can end with status 1.
    testConstraint interactive 1
    cleanupTests
    if {$failed > 0} {
        exit 1
    }
    exit 0
}
