# Writes a scene of many boxes, to measure hostsim's window and its 3D view on real geometry:
#   tclsh examples/boxes.tcl COUNT OUTPUT.ac
# COUNT boxes (six four-sided surfaces each, of different heights) in a square grid on the
# ground, in groups of a hundred under the world, each box placed by its own loc line.
if {[llength $argv] != 2 || ![string is integer -strict [lindex $argv 0]] || [lindex $argv 0] < 1} {
    puts stderr "usage: tclsh examples/boxes.tcl COUNT OUTPUT.ac"
    exit 2
}
lassign $argv count output
set out [open $output w]
fconfigure $out -translation lf -buffering full
puts $out "AC3Db"
puts $out "MATERIAL \"box\" rgb 0.6 0.7 0.8  amb 0.2 0.2 0.2  emis 0 0 0  spec 0 0 0  shi 0  trans 0"
puts $out "OBJECT world"
set groups [expr {($count + 99) / 100}]
puts $out "kids $groups"
set side [expr {int(sqrt($count)) + 1}]
set faces {{0 3 2 1} {4 5 6 7} {0 1 5 4} {2 3 7 6} {1 2 6 5} {0 4 7 3}}
set surfaces ""
foreach face $faces {
    append surfaces "SURF 0x10\nmat 0\nrefs 4\n"
    foreach vertex $face {
        append surfaces "$vertex 0 0\n"
    }
}
set i 0
for {set group 0} {$group < $groups} {incr group} {
    set members [expr {min(100, $count - $i)}]
    puts $out "OBJECT group\nname \"g$group\"\nkids $members"
    for {set member 0} {$member < $members} {incr member; incr i} {
        set height [expr {0.5 + ($i * 7 % 10) / 10.0}]
        puts -nonewline $out "OBJECT poly\nname \"b$i\"\nloc [expr {($i % $side) * 2}] 0 [expr {($i / $side) * 2}]\n"
        puts -nonewline $out "numvert 8\n0 0 0\n1 0 0\n1 $height 0\n0 $height 0\n0 0 1\n1 0 1\n1 $height 1\n0 $height 1\n"
        puts -nonewline $out "numsurf 6\n${surfaces}kids 0\n"
    }
}
close $out
