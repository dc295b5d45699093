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
