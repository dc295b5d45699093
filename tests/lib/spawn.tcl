# Running a fresh hostsim from a test, for what only a new process shows: the exact standard
# output (trace lines), the exit status, start-up and shut-down.

# Runs hostsim with the given command-line words (default plug-in, no display) and returns a
# dict: stdout, stderr, status (-1 when it could not be run at all). `-input TEXT` first feeds
# TEXT to its standard input, which is otherwise empty.
proc spawn_hostsim {args} {
    set input ""
    if {[lindex $args 0] eq "-input"} {
        set input [lindex $args 1]
        set args [lrange $args 2 end]
    }
    set out [file tempfile out_path]
    set err [file tempfile err_path]
    close $out
    close $err
    set status 0
    if {[catch {exec [info nameofexecutable] {*}$args << $input >$out_path 2>$err_path} message options]} {
        set code [dict get $options -errorcode]
        set status [expr {[lindex $code 0] eq "CHILDSTATUS" ? [lindex $code 2] : -1}]
    }
    set result [dict create stdout [read_file $out_path] stderr [read_file $err_path] status $status]
    file delete $out_path $err_path
    return $result
}

proc read_file {path} {
    set channel [open $path r]
    fconfigure $channel -translation binary
    set text [read $channel]
    close $channel
    return $text
}

proc write_file {path text} {
    set channel [open $path w]
    fconfigure $channel -translation binary
    puts -nonewline $channel $text
    close $channel
}

# A new empty folder below the system's temporary folder; the caller removes it.
proc temporary_folder {{prefix layer-test}} {
    set base [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}]
    for {set i 0} {$i < 100} {incr i} {
        set path [file join $base "$prefix-[pid]-[clock clicks]-$i"]
        if {![file exists $path]} {
            file mkdir $path
            return $path
        }
    }
    error "no temporary folder could be made"
}
