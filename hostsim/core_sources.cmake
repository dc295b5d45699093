# hostsim's parts that know nothing of Tcl, relative to this folder, shared by hostsim and the
# scenario hosts (standin/): the scene, undo history, host interface and module loading...
set(HOSTSIM_CORE_SOURCES
    call_counts.cpp
    host_api.cpp
    notifications.cpp
    plugin_call.cpp
    plugin_loader.cpp
    plugin_runtime.cpp
    record_bridge.cpp
    scene.cpp
    session.cpp
    undo_history.cpp
    undo_steps.cpp
)
# ... Undoable's members and the calls into the plug-in's undo records, compiled for the
# plug-in's C++ ABI (see record_calls.h) ...
set(HOSTSIM_ABI_SEAM_SOURCES undoable.cpp)
# ... and the .ac files (POSIX file access), which the scenario hosts do without.
set(HOSTSIM_FILE_SOURCES
    scene_file.cpp
    ac_files.cpp
    ac_format.cpp
    ac_line_cursor.cpp
    ac_reader.cpp
    ac_syntax.cpp
    ac_writer.cpp
)
