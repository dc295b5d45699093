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
source [file join $::harness_folder spawn.tcl]
# The dialog's end-to-end tests run in hostsims built against older Tcl too.
source [file join $::harness_folder older_tcl.tcl]

namespace eval harness {
    # The folder of the running hostsim, for tests that spawn a fresh one.
    variable hostsim [info nameofexecutable]

    # Runs hostsim with args (optionally `-input TEXT` first); returns {status stdout stderr}.
    # Never raises.
    proc run {args} {
        set result [spawn_hostsim {*}$args]
        list [dict get $result status] [dict get $result stdout] [dict get $result stderr]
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
        host::reentrantcallbacks 0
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
