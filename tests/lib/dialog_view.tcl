# The layers dialog as a user sees and works it, read the same way whichever Tk it runs in: the
# themed (ttk) widgets of Tk 8.5 on, or the classic ones of Tk 8.4. Sourced by the dialog's tests
# after Tk is loaded, with the stand-in plug-in (tests/dialog/) or the real one (tests/e2e/).
#     source [file join DIR .. lib dialog_view.tcl]

# 1 when this Tk has the themed widgets (8.5 on), so the dialog is built of them.
proc themed_tk {} {
    expr {[package vcompare [package present Tk] 8.5] >= 0}
}

# 1 when the check box at path shows its tick: a themed one's selected state, a classic one's
# variable holding its on value.
proc checked {path} {
    if {[string match T* [winfo class $path]]} {
        return [$path instate selected]
    }
    upvar #0 [$path cget -variable] value
    expr {[info exists value] && $value eq [$path cget -onvalue]}
}

# The saved state names the bar offers: the combobox's list, or the classic menu's entries.
proc offered_states {} {
    set field .layer.states.name
    if {[winfo class $field] eq "TCombobox"} {
        return [$field cget -values]
    }
    set menu [.layer.states.pick cget -menu]
    set names {}
    # An empty menu's last index: none, or from Tk 9.0 on an empty string.
    set last [$menu index end]
    if {$last eq "none" || $last eq ""} {
        return {}
    }
    for {set k 0} {$k <= $last} {incr k} {
        lappend names [$menu entrycget $k -label]
    }
    return $names
}

# A message box's {message detail}. Tk 8.4's box has no detail: the dialog puts it under the
# message after a blank line, and it is read from there.
proc message_box_texts {box} {
    set message [$box.msg cget -text]
    if {[winfo exists $box.dtl]} {
        return [list $message [$box.dtl cget -text]]
    }
    set blank [string first "\n\n" $message]
    if {$blank < 0} {
        return [list $message ""]
    }
    list [string range $message 0 [expr {$blank - 1}]] [string range $message [expr {$blank + 2}] end]
}

# Types text into layer i's name as a user would, replacing what it showed.
proc type_name {i text} {
    set entry .layer.frm$i.name
    focus -force $entry
    update
    $entry delete 0 end
    $entry insert 0 $text
}

# Types text into the saved state's name as a user would, replacing what it showed.
proc type_state_name {text} {
    set field .layer.states.name
    focus -force $field
    update
    $field delete 0 end
    $field insert 0 $text
}

proc press_key {path key} {
    focus -force $path
    update
    event generate $path <Key-$key>
    update
}

# Picks the k-th saved name the bar offers (from 0), as a user would: from the combobox's list,
# or from the classic menu button's menu.
proc pick_saved_state {k} {
    set field .layer.states.name
    if {[winfo class $field] eq "TCombobox"} {
        $field current $k
        return
    }
    [.layer.states.pick cget -menu] invoke $k
}

# --- The rows' menu, the tooltips, the question and the message line ------------------------

# Right-clicks path (a row or one of its widgets) as a user would, so that the row's menu opens.
proc post_row_menu {path} {
    update
    set x [expr {[winfo width $path] / 2}]
    set y [expr {[winfo height $path] / 2}]
    event generate $path <ButtonPress-3> -x $x -y $y \
        -rootx [expr {[winfo rootx $path] + $x}] -rooty [expr {[winfo rooty $path] + $y}]
    update
    if {![winfo exists .layer.rowmenu] || ![winfo ismapped .layer.rowmenu]} {
        error "a right-click on $path opened no menu"
    }
}

# Closes the open menu, as Tk does when an entry is chosen or the menu is left.
proc close_row_menu {} {
    set menu .layer.rowmenu
    catch {::tk::MenuUnpost $menu}
    $menu unpost
    catch {grab release $menu}
    update
}

# The entries of the menu a right-click on path opens: {label state} each, separators left out.
proc row_menu_entries {path} {
    post_row_menu $path
    set menu .layer.rowmenu
    set entries {}
    for {set k 0} {$k <= [$menu index end]} {incr k} {
        if {[$menu type $k] ne "separator"} {
            lappend entries [list [$menu entrycget $k -label] [$menu entrycget $k -state]]
        }
    }
    close_row_menu
    return $entries
}

# Right-clicks path and chooses the entry with this label from the menu that opens: the menu
# closes, then the entry's action runs, as with a mouse.
proc use_row_menu {path label} {
    post_row_menu $path
    set menu .layer.rowmenu
    set chosen ""
    for {set k 0} {$k <= [$menu index end]} {incr k} {
        if {[$menu type $k] ne "separator" && [$menu entrycget $k -label] eq $label} {
            set chosen $k
        }
    }
    close_row_menu
    if {$chosen eq ""} {
        error "no entry \"$label\" in the menu of $path"
    }
    $menu invoke $chosen
    update
}

# Rests the pointer on path long enough for its tooltip, and returns the tooltip's text (empty
# when none showed); then moves away.
proc hover {path} {
    update
    event generate $path <Enter>
    set ::hovered 0
    after 900 {set ::hovered 1}
    vwait ::hovered
    set tip .layer.tooltip
    set text ""
    if {[winfo exists $tip] && [winfo ismapped $tip]} {
        set text [$tip.text cget -text]
    }
    event generate $path <Leave>
    update
    return $text
}

# The colour a label or entry draws its text in, as {red green blue}, each 0 to 65535.
proc text_colour {path} {
    set class [winfo class $path]
    if {[string match T* $class]} {
        set colour ""
        if {$class ne "TEntry"} {
            set colour [$path cget -foreground]
        }
        if {$colour eq ""} {
            set style [$path cget -style]
            if {$style eq ""} {
                set style $class
            }
            set colour [ttk::style lookup $style -foreground]
        }
        if {$colour eq ""} {
            set colour [ttk::style lookup . -foreground]
        }
    } else {
        set colour [$path cget -foreground]
    }
    winfo rgb $path $colour
}

# 1 when path's text is drawn in a light grey, as a hidden row's is.
proc greyed {path} {
    foreach {red green blue} [text_colour $path] break
    expr {$red == $green && $green == $blue && $red > 0x6000}
}

# 1 while the panel asks its question (saving over a saved state) above the message line.
proc question_shown {} {
    expr {[winfo manager .layer.confirm] ne ""}
}

# Presses Save, Restore or Delete in the states bar; when the panel asks whether to replace a
# saved state, answers Replace.
proc press_state_button {button} {
    .layer.states.$button invoke
    update
    if {[question_shown]} {
        .layer.confirm.yes invoke
        update
    }
}

proc message_line {} {
    .layer.message cget -text
}
