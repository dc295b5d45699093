# The few commands of newer Tcl that the tests use, for the older Tcl a host may embed: the
# dialog's tests run in Tcl/Tk 8.4 and 8.5 too (scripts/tk-versions.sh). Where the Tcl has the
# command, nothing is defined. Tcl 8.4 has no {*}, no dict and no in/ni either: tests that run
# there do without them (a list of ids is one word to host::select).

# lmap (8.6): the body's result for each element, over one list.
if {[llength [info commands ::lmap]] == 0} {
    proc ::lmap {name list body} {
        upvar 1 $name element
        set results {}
        foreach element $list {
            lappend results [uplevel 1 $body]
        }
        return $results
    }
}

# lassign (8.5): the list's first elements into the variables; returns the rest.
if {[llength [info commands ::lassign]] == 0} {
    proc ::lassign {list args} {
        set index 0
        foreach name $args {
            upvar 1 $name variable
            set variable [lindex $list $index]
            incr index
        }
        return [lrange $list $index end]
    }
}
