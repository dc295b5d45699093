# A short tour of the plug-in in hostsim, on the bundled hangar scene, printing what happens.
# Run by `make demo` when no display is available:  build/hostsim --script examples/tour.tcl
#
# The lines the plug-in itself prints (its trace: "Creating layer object" and the like) appear
# among the tour's own lines, as they would in the host's console.

set here [file dirname [file normalize [info script]]]
set scene [file join $here hangar.ac]

# The dialog's ten count labels, as the plug-in fills them; here they only keep their text.
for {set i 0} {$i < 10} {incr i} {
    proc .layer.frm$i.txtobjs$i {args} "set ::count($i) \[lindex \$args end\]"
    set ::count($i) 0
}

proc say {text} {
    puts "  $text"
}

proc heading {text} {
    puts ""
    puts "== $text"
}

proc counts {} {
    set shown {}
    for {set i 0} {$i < 10} {incr i} {
        if {$::count($i) ne "0"} {
            lappend shown "layer $i: $::count($i)"
        }
    }
    if {$shown eq {}} {
        return "every layer empty"
    }
    join $shown ", "
}

proc object {name} {
    lindex [host::find $name] 0
}

proc names {ids} {
    join [lmap id $ids {host::name $id}] ", "
}

proc latest_message {} {
    lindex [host::messages] end
}

heading "The plug-in in the host"
say "host version [join [host::version] { revision }]; the plug-in accepted it"
foreach entry [host::menu] {
    lassign $entry label command help
    say "Tools menu: \"$label\" runs `$command` ($help)"
}
say "[llength [host::commands]] script commands registered: [join [lmap c [host::commands] {lindex $c 0}] {, }]"

heading "Loading [file tail $scene]"
host::load $scene
say "[llength [host::objects]] objects; top level: [names [host::children [host::world]]]"
voklayer_refreshlayerlist
say "Refresh from data (the dialog does this when it opens): [counts]"
say "the roof's data text: [string map [list \n { \n }] [host::data [object roof]]]"

heading "Moving the aircraft into layer 2, with its parts"
voklayer_usedata 1
say "switch on: each member's layer is written into its data text"
host::select [object aircraft]
voklayer_move 2
say "[latest_message]"
say "counts: [counts]"
say "the left wing's data text now: [host::data [object {left wing}]]"

heading "Moving the ground equipment into layer 4"
host::select [object {ground equipment}]
voklayer_move 4
say "[latest_message]; counts: [counts]"

heading "Hiding layer 1 (the hangar's structure), then undoing it"
host::select [object roof] [object fuselage]
say "selected: [names [host::selection]]"
voklayer_hide 1
set hidden [lmap id [host::objects] {expr {[host::visible $id] ? [continue] : [host::name $id]}}]
say "hidden now: [join $hidden {, }]"
say "selected now: [names [host::selection]] (hidden objects are unselected)"
say "undo history: [join [host::undolist] {, }]"
host::undo
say "after Undo: [llength [lmap id [host::objects] {expr {[host::visible $id] ? [continue] : $id}}]] hidden objects; selected again: [names [host::selection]]"

heading "Selecting layer 3 (the lamps)"
host::select
voklayer_select 3
say "selected: [names [host::selection]]"

heading "Saving, starting afresh, loading and rebuilding the layers"
set saved [file join [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}] "layer-demo-[pid].ac"]
host::save $saved
set counts_saved [counts]
say "saved to $saved"
voklayer_clear
for {set i 0} {$i < 10} {incr i} {
    set ::count($i) 0
}
host::new
say "Clear layers and a new scene: [counts]"
host::load $saved
voklayer_refreshlayerlist
say "loaded again and refreshed from the markers: [counts]"
say "the same layers as before the save: [expr {[counts] eq $counts_saved ? "yes" : "no"}]"
file delete $saved

heading "Done"
