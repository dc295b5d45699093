# Helpers for tests that drive the plug-in inside hostsim without a window.

# Stand-ins for the dialog's ten count labels: the plug-in sets them with
# `.layer.frmI.txtobjsI configure -text N`; here each keeps its latest text in ::count(I).
for {set i 0} {$i < 10} {incr i} {
    proc .layer.frm$i.txtobjs$i {args} "set ::count($i) \[lindex \$args end\]"
    set ::count($i) {}
}

# The ten counts, as the labels last showed them.
proc counts {} {
    set result {}
    for {set i 0} {$i < 10} {incr i} {
        lappend result $::count($i)
    }
    return $result
}

# An empty scene, a fresh table with the switch off, no watcher, object select mode, default
# notifications, and every record of the host emptied.
proc fresh_scene {} {
    host::synccallbacks 0
    host::new
    voklayer_clear
    host::selectmode 0
    for {set i 0} {$i < 10} {incr i} {
        set ::count($i) {}
    }
    clear_records
}

proc clear_records {} {
    host::messages -clear
    host::dialogs -clear
    host::tcllog -clear
    host::calls -clear
}

# Builds objects from a nested list {name ?children?} ... below parent; returns nothing. Each
# object's id is kept in ::id(NAME).
proc build {parent tree} {
    foreach {name children} $tree {
        set ::id($name) [host::add $parent $name [expr {[llength $children] ? 2 : 1}]]
        build $::id($name) $children
    }
}

# Ids of the named objects.
proc ids {args} {
    lmap name $args {set ::id($name)}
}

# Names of the given ids.
proc names {ids} {
    lmap id $ids {host::name $id}
}

# Selects the named objects and moves them into layer.
proc move_into {layer args} {
    host::select {*}[ids {*}$args]
    voklayer_move $layer
}

# The members of layer in the table's order, found through the plug-in itself: selecting a
# layer selects its live members in reverse order. Leaves the selection empty and takes the
# step back, so only the visibility of hidden members changes.
proc members {layer} {
    host::select
    voklayer_select $layer
    set result [lreverse [names [host::selection]]]
    host::undo
    return $result
}
