# Shared harness for the Tcl test files that hostsim runs with --script.
#
#   source [file join [file dirname [info script]] .. lib harness.tcl]
#   test ... ; test ...
#   harness::finish          (or finish_tests)
#
# finish prints tcltest's summary and ends the script with a Tcl error when any test failed
# (or none ran), so hostsim exits with status 1 and ctest sees the failure.
package require tcltest 2
namespace import ::tcltest::*

# This folder, for the helper files beside it; spawn.tcl (fresh hostsim processes) comes along.
set ::harness_folder [file dirname [file normalize [info script]]]
if {[file exists [file join $::harness_folder spawn.tcl]]} {
    source [file join $::harness_folder spawn.tcl]
}

namespace eval harness {
    # The folder of the running hostsim, for tests that spawn a fresh one.
    variable hostsim [info nameofexecutable]

    # Runs hostsim with args and stdin text; returns {status stdout stderr}. Never raises.
    proc run {args} {
        variable hostsim
        set input ""
        if {[lindex $args 0] eq "-input"} {
            set input [lindex $args 1]
            set args [lrange $args 2 end]
        }
        set out [file tempfile outpath]
        set err [file tempfile errpath]
        close $out
        close $err
        set status 0
        if {[catch {exec $hostsim {*}$args << $input > $outpath 2> $errpath} message options]} {
            set code [dict get $options -errorcode]
            if {[lindex $code 0] eq "CHILDSTATUS"} {
                set status [lindex $code 2]
            } else {
                set status -1
            }
        }
        set result [list $status [read_file $outpath] [read_file $errpath]]
        file delete $outpath $errpath
        return $result
    }

    proc read_file {path} {
        set channel [open $path]
        set text [read $channel]
        close $channel
        return $text
    }

    # The probe module, for the hostsims a test spawns (ctest names it in HOSTSIM_PROBE).
    proc probe_module {} {
        return $::env(HOSTSIM_PROBE)
    }

    # A fresh scene and empty records, for the start of a test in the running hostsim.
    proc fresh {} {
        host::new
        host::undodepth 100
        host::synccallbacks 0
        host::selectmode 0
        host::version 5.0 21
        foreach record {messages dialogs tcllog} {
            host::$record -clear
        }
        for {set tries 0} {[host::callbacks] > 0 && $tries < 100} {incr tries} {
            probe_callback off
        }
        host::calls -clear
    }

    proc finish {} {
        set failed $::tcltest::numTests(Failed)
        set total $::tcltest::numTests(Total)
        # With Tk loaded, cleanupTests would itself exit with status 0 unless the run counts as
        # interactive; the error below must decide the status instead.
        ::tcltest::testConstraint interactive 1
        ::tcltest::cleanupTests
        if {$total == 0} {
            error "no test ran"
        }
        if {$failed > 0} {
            error "$failed of $total tests failed"
        }
    }
}

proc finish_tests {} {
    harness::finish
}
