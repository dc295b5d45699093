# A tour of the plug-in in hostsim, on the bundled hangar scene, printing what each step did:
# moving, hiding, selecting, names, the objects in no layer, locks, layer states, isolating and
# going back, saving and loading.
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

proc hidden_objects {} {
    lmap id [host::objects] {expr {[host::visible $id] ? [continue] : [host::name $id]}}
}

proc shown_objects {} {
    lmap id [host::objects] {expr {[host::visible $id] ? [host::name $id] : [continue]}}
}

# The objects no layer holds: those selecting layer after layer never selects.
proc no_layer_objects {} {
    voklayer_nolayer select
    set found [host::selection]
    host::undo
    return $found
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

heading "Naming the layers"
voklayer_rename 1 "Hangar"
voklayer_rename 2 "Aircraft"
voklayer_rename 3 "Lights"
voklayer_rename 4 "Ground equipment"
say "the names are lines of the scene's root data text:"
foreach line [split [host::data [host::world]] \n] {
    say "    $line"
}

heading "Objects in no layer"
host::select
say "[set ::layer::nolayer] objects are in no layer: [names [no_layer_objects]]"
voklayer_nolayer hide
say "Hide objects in no layer hides them, but never a group with an object of a layer below it"
say "hidden now: [join [hidden_objects] {, }]"
host::undo
say "after Undo: [llength [hidden_objects]] hidden"

heading "Locking layer 3 (the lights)"
host::select [object {lamp north}] [object fuselage]
voklayer_lock 3 on
say "[lindex [host::undolist] 0]: the lamps leave the selection; selected now: [names [host::selection]]"
host::select [object lights]
voklayer_move 5
say "moving the lights group into layer 5: [join [lrange [host::messages] end-1 end] {; }]"
say "counts: [counts] (the lamps stayed in their locked layer)"
host::undo
voklayer_lock 3 off
say "the move undone, layer 3 unlocked again: counts: [counts]"

heading "Saving and restoring a layer state"
voklayer_hide 4
voklayer_savestate "Without the ground crew"
say "layer 4 hidden and the state saved: [lindex [host::undolist] 0], states: [set ::layer::states]"
voklayer_showall
say "Show all: [llength [hidden_objects]] hidden"
voklayer_restorestate "Without the ground crew"
say "restored: hidden now: [join [hidden_objects] {, }]"
voklayer_showall

heading "Isolating"
host::select [object {left wing}]
voklayer_isolateselection
say "Isolate selected with the left wing selected: isolated: [set ::layer::isolated]"
say "hidden now: [join [hidden_objects] {, }]"
host::select
voklayer_isolateselection
say "pressed again, with nothing selected: [lindex [host::undolist] 0]; [llength [hidden_objects]] hidden"
voklayer_isolate 3
say "Isolate layer 3: isolated: [set ::layer::isolated]; shown: [join [shown_objects] {, }]"
voklayer_isolate 3
say "Isolate layer 3 again gives the view back: [llength [hidden_objects]] hidden"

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
