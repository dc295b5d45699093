# The plug-in on Windows: how layer.p meets the host program it is loaded into.
#
# On Windows the host's functions (host/host.h) are imported from the host's .exe by name, through
# an import library. With MinGW-w64 the build makes that library itself from host/host.def; with
# MSVC (or to use the host's own library with MinGW) give its path in LAYER_HOST_IMPORT_LIBRARY.
# The four entry points are the module's only exports: they are marked PLUGIN_API (dllexport)
# and nothing else is.
#
# The C++ base class Undoable crosses the boundary, so the plug-in must be built by a compiler of
# the host's C++ ABI: the MinGW build proves the code, the exports and the packaging, the release
# for a host built with MSVC is made with MSVC against the host's import library.

set(LAYER_HOST_MODULE "ac3d.exe" CACHE STRING
    "File name of the host program the plug-in imports its functions from (MinGW import library)")
set(LAYER_HOST_IMPORT_LIBRARY "" CACHE FILEPATH
    "The host's own import library; when empty, MinGW builds one from host/host.def")

# Like layer_core, the module's own source is built without RTTI and exceptions.
if(MSVC)
    # The options layer_core was given are GCC's; MSVC's word for no RTTI is /GR-. Code without
    # try or throw needs nothing for exceptions.
    get_target_property(layer_core_options layer_core COMPILE_OPTIONS)
    list(REMOVE_ITEM layer_core_options -fno-exceptions -fno-rtti)
    set_target_properties(layer_core PROPERTIES COMPILE_OPTIONS "${layer_core_options};/GR-")
    target_compile_options(layer PRIVATE /GR-)
    # The C runtime linked in, so nothing but system DLLs and the host need sit beside layer.p.
    set_target_properties(layer_core layer PROPERTIES
        MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
else()
    target_compile_options(layer PRIVATE -fno-exceptions -fno-rtti)
endif()

if(MINGW)
    # The compiler's runtime (libgcc, libstdc++, winpthread) linked in statically, so layer.p needs
    # no MinGW DLL beside it. No automatic export: only what is marked dllexport leaves the module.
    # A release drops the symbols and the runtime's debug information (three quarters of the file).
    target_link_options(layer PRIVATE -static -static-libgcc -static-libstdc++
        -Wl,--exclude-all-symbols $<$<CONFIG:Release>:-s>)
endif()

if(LAYER_HOST_IMPORT_LIBRARY)
    if(NOT EXISTS "${LAYER_HOST_IMPORT_LIBRARY}")
        message(FATAL_ERROR "LAYER_HOST_IMPORT_LIBRARY: no such file: ${LAYER_HOST_IMPORT_LIBRARY}")
    endif()
    target_link_libraries(layer PRIVATE "${LAYER_HOST_IMPORT_LIBRARY}")
    return()
endif()

if(NOT MINGW)
    message(FATAL_ERROR
        "This compiler needs the host's own import library: its C++ names for Undoable are not the "
        "ones host/host.def lists. Set LAYER_HOST_IMPORT_LIBRARY to its path.")
endif()

if(NOT CMAKE_DLLTOOL)
    find_program(CMAKE_DLLTOOL NAMES x86_64-w64-mingw32-dlltool dlltool REQUIRED)
endif()
find_program(LAYER_BASH bash REQUIRED)

# The import library, remade when the interface changes. The definition file is checked against
# the header first, so the two cannot drift apart unnoticed.
set(host_import_library ${CMAKE_BINARY_DIR}/libhost_import.a)
add_custom_command(
    OUTPUT ${host_import_library}
    COMMAND ${LAYER_BASH} ${CMAKE_SOURCE_DIR}/scripts/check-host-def.sh
            ${CMAKE_SOURCE_DIR}/host/host.h ${CMAKE_SOURCE_DIR}/host/host.def
    COMMAND ${CMAKE_DLLTOOL} --input-def ${CMAKE_SOURCE_DIR}/host/host.def
            --dllname ${LAYER_HOST_MODULE} --output-lib ${host_import_library}
    DEPENDS ${CMAKE_SOURCE_DIR}/host/host.def ${CMAKE_SOURCE_DIR}/host/host.h
            ${CMAKE_SOURCE_DIR}/scripts/check-host-def.sh
    COMMENT "Making the import library of ${LAYER_HOST_MODULE} from host/host.def"
    VERBATIM)
add_custom_target(host_import_library DEPENDS ${host_import_library})
add_dependencies(layer host_import_library)
target_link_libraries(layer PRIVATE ${host_import_library})
set_property(TARGET layer APPEND PROPERTY LINK_DEPENDS ${host_import_library})
