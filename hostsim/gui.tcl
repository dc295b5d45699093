# hostsim's main window in the windowed mode (--gui): the menus, the outliner of the scene and
# the status line. It reads and changes the scene only through the host:: commands, as any
# script would, so it sees the host exactly as the plug-in and the tests do.
#
# hostsim evaluates this file once Tk is loaded, then ::hostgui::build. Afterwards it calls
#   ::hostgui::refresh          when idle, once, after anything that may have changed what the
#                               window shows (a host:: command that is not a pure query, or a
#                               call into the plug-in: command, callback, undo record);
#   ::hostgui::show_dialog TEXT for the plug-in's modal dialogs, after recording them.
#
# Widgets, for tests and scripts:
#   .menubar.file .menubar.edit .menubar.tools   the File, Edit and Tools menus
#   .panes           the outliner (left) and the 3D view (right, see view.tcl) side by side
#   .outliner.tree   the outliner: item id = object id, the item's text = the object's name,
#                    columns type, visible (1/0) and data; tag "hidden" on hidden objects
#   .status.message  the latest message, or after a load that gave warnings (host::warnings) and
#                    until the next message, their count and the first of them;
#                    .status.summary the object and selection counts
# Settings:
#   ::hostgui::autodialogs  1: the plug-in's modal dialogs (and the window's own error boxes)
#                           are recorded and echoed but not shown, so that an unattended run
#                           never blocks on a box. Starts from the environment variable
#                           HOSTSIM_AUTODIALOGS (1 or 0; default 0).
#   ::hostgui::max_rows     the outliner shows at most this many objects (the first ones, depth
#                           first); the status line says so when the scene has more.

namespace eval ::hostgui {
    variable autodialogs [expr {[info exists ::env(HOSTSIM_AUTODIALOGS)] &&
                                [string is true -strict $::env(HOSTSIM_AUTODIALOGS)]}]
    # Filling a Tk tree costs about a microsecond or two per row and column; past some tens of
    # thousands of rows a refresh would make the window sluggish for no one's benefit.
    variable max_rows 20000

    # The status line's note on the last load's warnings, and how many messages there were
    # then: a newer message takes the line back.
    variable load_note {}
    variable messages_at_load 0

    variable tree .outliner.tree
    # The ids shown, in the tree's order, and the world they were read under.
    variable rows {}
    variable world {}
    # cache(ID): the row's last {name type visible data}, to update only rows that changed.
    variable cache
    array set cache {}
    # closed(ID): the user folded this row; kept across rebuilds of the tree.
    variable closed
    array set closed {}
    # How many Tools entries the menu holds (the plug-ins may add some at any time).
    variable tool_count -1
    # The scene's file, as the last successful host::load or host::save named it.
    variable scene_file {}

    variable type_names {0 world 1 poly 2 group 3 light}
    variable scene_types {{{AC3D scenes} {.ac}} {{All files} *}}
}

# ---------------------------------------------------------------------------------------------
# Building the window.

proc ::hostgui::build {} {
    variable tree

    wm title . "hostsim - untitled"
    wm geometry . 1200x680
    wm minsize . 620 300
    wm protocol . WM_DELETE_WINDOW ::hostgui::quit
    catch {ttk::style theme use clam}
    . configure -background [ttk::style lookup . -background]

    ::hostgui::build_menus

    # The outliner beside the view, in panes the user can resize.
    ttk::panedwindow .panes -orient horizontal
    # The outliner. The data column takes whatever width is left, so no horizontal scrolling.
    ttk::frame .outliner
    ttk::treeview $tree -columns {type visible data} -selectmode extended \
        -yscrollcommand {.outliner.vbar set}
    ttk::scrollbar .outliner.vbar -orient vertical -command [list $tree yview]
    $tree heading #0 -text Name -anchor w
    $tree heading type -text Type -anchor w
    $tree heading visible -text Visible -anchor center
    $tree heading data -text "Data text" -anchor w
    $tree column #0 -width 200 -minwidth 120 -stretch 0
    $tree column type -width 60 -minwidth 50 -stretch 0
    $tree column visible -width 60 -minwidth 50 -stretch 0 -anchor center
    $tree column data -width 160 -minwidth 120 -stretch 1
    $tree tag configure hidden -foreground #9a9a9a
    grid $tree -row 0 -column 0 -sticky nsew
    grid .outliner.vbar -row 0 -column 1 -sticky ns
    grid rowconfigure .outliner 0 -weight 1
    grid columnconfigure .outliner 0 -weight 1

    bind $tree <<TreeviewSelect>> ::hostgui::tree_selected
    bind $tree <<TreeviewOpen>> {::hostgui::remember_fold 0}
    bind $tree <<TreeviewClose>> {::hostgui::remember_fold 1}
    bind $tree <Delete> ::hostgui::delete_selected
    bind $tree <BackSpace> ::hostgui::delete_selected

    # The status line, under a thin rule.
    ttk::separator .rule -orient horizontal
    ttk::frame .status -padding {6 2}
    ttk::label .status.message -anchor w
    ttk::label .status.summary -anchor e
    pack .status.summary -side right
    pack .status.message -side left -fill x -expand 1

    ::hostgui::view::build .view
    .panes add .outliner -weight 1
    .panes add .view -weight 1

    pack .status -side bottom -fill x
    pack .rule -side bottom -fill x
    pack .panes -side top -fill both -expand 1 -padx 4 -pady {4 2}

    foreach {keys command} {
        {<Control-n>} ::hostgui::new_scene
        {<Control-o>} ::hostgui::open_scene
        {<Control-s>} ::hostgui::save_scene
        {<Control-S>} ::hostgui::save_scene_as
        {<Control-q>} ::hostgui::quit
        {<Control-z>} ::hostgui::undo
        {<Control-y> <Control-Z>} ::hostgui::redo
    } {
        foreach key $keys {
            bind . $key $command
        }
    }

    interp bgerror {} ::hostgui::background_error
    # The scene's file follows every successful load and save, the window's or a script's.
    foreach command {::host::new ::host::load ::host::save} {
        trace add execution $command leave ::hostgui::scene_file_changed
    }
    focus $tree
    ::hostgui::refresh
}

proc ::hostgui::build_menus {} {
    option add *Menu.tearOff 0
    menu .menubar
    . configure -menu .menubar

    set m .menubar.file
    menu $m
    .menubar add cascade -label File -underline 0 -menu $m
    $m add command -label New -underline 0 -accelerator Ctrl+N -command ::hostgui::new_scene
    $m add command -label Open... -underline 0 -accelerator Ctrl+O -command ::hostgui::open_scene
    $m add command -label Save -underline 0 -accelerator Ctrl+S -command ::hostgui::save_scene
    $m add command -label "Save As..." -underline 5 -accelerator Ctrl+Shift+S \
        -command ::hostgui::save_scene_as
    $m add separator
    $m add command -label Quit -underline 0 -accelerator Ctrl+Q -command ::hostgui::quit

    # The entries' positions are fixed: 0 Undo, 1 Redo, 2 a rule, 3 Delete.
    set m .menubar.edit
    menu $m
    .menubar add cascade -label Edit -underline 0 -menu $m
    $m add command -label Undo -underline 0 -accelerator Ctrl+Z -command ::hostgui::undo
    $m add command -label Redo -underline 0 -accelerator Ctrl+Y -command ::hostgui::redo
    $m add separator
    $m add command -label Delete -underline 0 -accelerator Del -command ::hostgui::delete_selected

    menu .menubar.tools
    .menubar add cascade -label Tools -underline 0 -menu .menubar.tools
}

# ---------------------------------------------------------------------------------------------
# Following the host. Each part reads what it shows and changes only what differs.

proc ::hostgui::refresh {} {
    variable tree
    if {![winfo exists $tree]} {
        return
    }
    ::hostgui::refresh_title
    ::hostgui::refresh_tools
    set total [::hostgui::refresh_rows]
    ::hostgui::refresh_selection
    ::hostgui::refresh_edit_menu
    ::hostgui::refresh_status $total
    ::hostgui::view::refresh
}

proc ::hostgui::refresh_title {} {
    variable scene_file
    set name [expr {$scene_file eq "" ? "untitled" : [file tail $scene_file]}]
    if {[wm title .] ne "hostsim - $name"} {
        wm title . "hostsim - $name"
    }
}

proc ::hostgui::refresh_tools {} {
    variable tool_count
    set entries [host::menu]
    if {[llength $entries] == $tool_count} {
        return
    }
    set m .menubar.tools
    $m delete 0 end
    foreach entry $entries {
        lassign $entry label command
        $m add command -label $label -command [list ::hostgui::run_tool $command]
    }
    if {[llength $entries] == 0} {
        $m add command -label "(no plug-in tools)" -state disabled
    }
    set tool_count [llength $entries]
}

# Returns how many objects the scene has below the world.
proc ::hostgui::refresh_rows {} {
    variable tree
    variable rows
    variable world
    variable cache
    variable max_rows

    set objects [host::objects]
    set total [llength $objects]
    set shown [lrange $objects 0 [expr {$max_rows - 1}]]
    # Ids are never reused, so the same list under the same world is the same tree.
    if {$shown ne $rows || [host::world] ne $world} {
        ::hostgui::rebuild_rows $shown
        return $total
    }
    foreach id $rows {
        set values [list [host::name $id] [host::type $id] [host::visible $id] [host::data $id]]
        if {$values eq $cache($id)} {
            continue
        }
        set cache($id) $values
        lassign $values name type visible data
        $tree item $id -text $name -values [::hostgui::columns $type $visible $data] \
            -tags [expr {$visible ? {} : {hidden}}]
    }
    return $total
}

proc ::hostgui::rebuild_rows {shown} {
    variable tree
    variable rows
    variable world
    variable cache
    variable closed

    $tree delete [$tree children {}]
    array unset cache
    if {[host::world] ne $world} {
        # A new or loaded scene: the folds of the old one mean nothing any more.
        array unset closed
        set world [host::world]
    }
    foreach id $shown {
        set parent [host::parent $id]
        set values [list [host::name $id] [host::type $id] [host::visible $id] [host::data $id]]
        set cache($id) $values
        lassign $values name type visible data
        $tree insert [expr {$parent eq $world ? {} : $parent}] end -id $id -text $name \
            -values [::hostgui::columns $type $visible $data] \
            -tags [expr {$visible ? {} : {hidden}}] -open [expr {![info exists closed($id)]}]
    }
    set rows $shown
}

# The type, visible and data columns of a row. A data text is shown on one line.
proc ::hostgui::columns {type visible data} {
    variable type_names
    set type_name [expr {[dict exists $type_names $type] ? [dict get $type_names $type] : $type}]
    return [list $type_name $visible [string map {\n " " \r " " \t " "} $data]]
}

proc ::hostgui::refresh_selection {} {
    variable tree
    set wanted [lsort [::hostgui::shown_selection]]
    if {$wanted ne [lsort [$tree selection]]} {
        # Tk reports this change back as <<TreeviewSelect>>; tree_selected sees that the host
        # already has it and does not select again.
        $tree selection set $wanted
    }
}

proc ::hostgui::refresh_edit_menu {} {
    set m .menubar.edit
    foreach {index verb names} [list 0 Undo [host::undolist] 1 Redo [host::redolist]] {
        if {[llength $names] == 0} {
            $m entryconfigure $index -label $verb -state disabled
        } else {
            $m entryconfigure $index -label "$verb [lindex $names 0]" -state normal
        }
    }
    $m entryconfigure 3 -state [expr {[llength [host::selection]] ? "normal" : "disabled"}]
}

proc ::hostgui::refresh_status {total} {
    variable max_rows
    variable load_note
    variable messages_at_load
    set messages [host::messages]
    if {$load_note ne "" && [llength $messages] == $messages_at_load} {
        .status.message configure -text $load_note
    } else {
        .status.message configure -text [expr {[llength $messages] ? [lindex $messages end] : ""}]
    }
    set summary "$total object[expr {$total == 1 ? "" : "s"}]"
    if {$total > $max_rows} {
        append summary " (the outliner shows the first $max_rows)"
    }
    append summary ", [llength [host::selection]] selected"
    .status.summary configure -text $summary
}

# ---------------------------------------------------------------------------------------------
# What the user does in the window.

# The host's selection, limited to the objects that have a row.
proc ::hostgui::shown_selection {} {
    variable cache
    set ids {}
    foreach id [host::selection] {
        if {[info exists cache($id)]} {
            lappend ids $id
        }
    }
    return $ids
}

# Rows picked in the outliner select those objects, as a click in a modeller's window does.
proc ::hostgui::tree_selected {} {
    variable tree
    set picked [$tree selection]
    if {[lsort $picked] eq [lsort [::hostgui::shown_selection]]} {
        return
    }
    ::hostgui::attempt "Cannot select" host::select {*}$picked
}

proc ::hostgui::remember_fold {folded} {
    variable tree
    variable closed
    set id [$tree focus]
    if {$id eq ""} {
        return
    }
    if {$folded} {
        set closed($id) 1
    } else {
        unset -nocomplain closed($id)
    }
}

proc ::hostgui::delete_selected {} {
    set ids [host::selection]
    if {[llength $ids]} {
        ::hostgui::attempt "Cannot delete" host::delete {*}$ids
    }
}

proc ::hostgui::undo {} {
    if {[llength [host::undolist]]} {
        ::hostgui::attempt "Cannot undo" host::undo
    }
}

proc ::hostgui::redo {} {
    if {[llength [host::redolist]]} {
        ::hostgui::attempt "Cannot redo" host::redo
    }
}

proc ::hostgui::new_scene {} {
    ::hostgui::attempt "Cannot start a new scene" host::new
}

proc ::hostgui::open_scene {} {
    variable scene_types
    set path [tk_getOpenFile -parent . -title "Open scene" -filetypes $scene_types]
    if {$path ne "" && [::hostgui::attempt "Cannot open the scene" host::load $path]} {
        ::hostgui::show_load_warnings $path
    }
}

# The warnings of a load the user asked for, in a box: the first ten, and how many more.
proc ::hostgui::show_load_warnings {path} {
    variable autodialogs
    set warnings [host::warnings]
    if {$autodialogs || ![llength $warnings]} {
        return
    }
    set shown [lrange $warnings 0 9]
    if {[llength $warnings] > 10} {
        lappend shown "... and [expr {[llength $warnings] - 10}] more (host::warnings lists them)"
    }
    tk_messageBox -parent . -icon warning -type ok -title hostsim \
        -message "[file tail $path] was read with [::hostgui::warning_count [llength $warnings]]:\
            what the file lacked counts as not there, and saving writes a correct file." \
        -detail [join $shown \n]
}

proc ::hostgui::warning_count {count} {
    return "$count warning[expr {$count == 1 ? "" : "s"}]"
}

# After every load: the status line notes its warnings until the next message.
proc ::hostgui::note_load_warnings {path} {
    variable load_note
    variable messages_at_load
    set warnings [host::warnings]
    set load_note {}
    if {[llength $warnings]} {
        set load_note "[file tail $path]: [::hostgui::warning_count [llength $warnings]],\
            the first: [lindex $warnings 0]"
    }
    set messages_at_load [llength [host::messages]]
}

proc ::hostgui::save_scene {} {
    variable scene_file
    if {$scene_file eq ""} {
        ::hostgui::save_scene_as
        return
    }
    ::hostgui::attempt "Cannot save the scene" host::save $scene_file
}

proc ::hostgui::save_scene_as {} {
    variable scene_file
    variable scene_types
    set options [list -parent . -title "Save scene as" -defaultextension .ac -filetypes $scene_types]
    if {$scene_file ne ""} {
        lappend options -initialdir [file dirname $scene_file] -initialfile [file tail $scene_file]
    }
    set path [tk_getSaveFile {*}$options]
    if {$path ne ""} {
        ::hostgui::attempt "Cannot save the scene" host::save $path
    }
}

proc ::hostgui::quit {} {
    host::quit 0
}

# A Tools entry: the plug-in's command at global level, its failure shown to the user.
proc ::hostgui::run_tool {command} {
    if {[catch {uplevel #0 $command} message]} {
        ::hostgui::alert "The tool \"$command\" failed" $message
    }
}

# Runs a host:: command for the user; a failure is shown, not raised into the event loop.
# Returns 1 on success.
proc ::hostgui::attempt {title args} {
    if {[catch {uplevel #0 $args} message]} {
        ::hostgui::alert $title $message
        return 0
    }
    return 1
}

# ---------------------------------------------------------------------------------------------
# Boxes, errors and the scene's file.

proc ::hostgui::alert {title message} {
    variable autodialogs
    puts stderr "hostsim: $title: $message"
    if {$autodialogs} {
        return
    }
    tk_messageBox -parent . -icon error -type ok -title hostsim -message $title -detail $message
}

# windows_message_dialog: a real modal box; the plug-in waits until it is closed.
proc ::hostgui::show_dialog {text} {
    variable autodialogs
    if {$autodialogs} {
        return
    }
    set parent [expr {[winfo exists .layer] && [winfo ismapped .layer] ? ".layer" : "."}]
    tk_messageBox -parent $parent -icon warning -type ok -title hostsim -message $text
}

# An error in an event binding: on standard error and in the status line, never a box that
# would stop an unattended run.
proc ::hostgui::background_error {message options} {
    if {$message eq "hostsim is quitting"} {
        return
    }
    puts stderr "hostsim: [dict get $options -errorinfo]"
    if {[winfo exists .status.message]} {
        .status.message configure -text "Error: $message"
    }
}

proc ::hostgui::scene_file_changed {command code result operation} {
    variable scene_file
    if {$code != 0} {
        return
    }
    switch -- [namespace tail [lindex $command 0]] {
        new {
            set scene_file {}
            set ::hostgui::load_note {}
            ::hostgui::view::scene_replaced
        }
        load {
            set scene_file [file normalize [lindex $command 1]]
            ::hostgui::note_load_warnings $scene_file
            ::hostgui::view::scene_replaced
        }
        save {set scene_file [file normalize [lindex $command 1]]}
    }
}

# Set by hostsim when it loaded the scene named on its command line.
proc ::hostgui::set_scene_file {path} {
    variable scene_file
    set scene_file [expr {$path eq "" ? "" : [file normalize $path]}]
    if {$path ne ""} {
        ::hostgui::note_load_warnings $path
        ::hostgui::view::scene_replaced
    }
}
