# The plug-in on Windows: how layer.p meets the host program it is loaded into.
#
# On Windows the host's functions (host/host.h) are imported from the host's .exe by name, through
# an import library. The windows preset makes that library itself from host/host-msvc.def; with
# MSVC (or to use the host's own library) give its path in LAYER_HOST_IMPORT_LIBRARY.
# The four entry points are the module's only exports: they are marked PLUGIN_API (dllexport)
# and nothing else is.
#
# The C++ base class Undoable crosses the boundary, so the plug-in must be built for the host's C++
# ABI. A host built with Visual C++ has the Microsoft ABI: the release is built for it by clang
# (cmake/msvc-abi.cmake, the windows preset) against an import library made from host/host-msvc.def.

set(LAYER_HOST_MODULE "ac3d.exe" CACHE STRING
    "File name of the host program the plug-in imports its functions from")
set(LAYER_HOST_IMPORT_LIBRARY "" CACHE FILEPATH
    "The host's own import library; when empty, the build makes one from host/host-msvc.def")

# clang with the GNU command line, generating code for the Microsoft ABI (cmake/msvc-abi.cmake).
if(NOT MSVC AND CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    set(LAYER_MSVC_ABI TRUE)
else()
    set(LAYER_MSVC_ABI FALSE)
endif()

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

if(LAYER_MSVC_ABI)
    # No Microsoft runtime: our entry point, allocation functions and the like
    # (msvc/runtime.cpp), the Universal C Runtime through MinGW-w64's import library of
    # ucrtbase.dll, nothing linked by default (the objects name Microsoft's libcmt, which is not
    # used). Only what is marked dllexport leaves the module; unreferenced code is dropped and a
    # release carries no debug information.
    if(NOT EXISTS "${LAYER_UCRT_LIBRARY}")
        message(FATAL_ERROR "LAYER_UCRT_LIBRARY: no such file: ${LAYER_UCRT_LIBRARY} "
                            "(Debian package mingw-w64-x86-64-dev)")
    endif()
    target_sources(layer PRIVATE ${CMAKE_SOURCE_DIR}/msvc/runtime.cpp)
    target_link_options(layer PRIVATE -nostdlib -Wl,/NODEFAULTLIB -Wl,/ENTRY:layer_dll_entry
        -Wl,/OPT:REF -Wl,/OPT:ICF)
    target_link_libraries(layer PRIVATE "${LAYER_UCRT_LIBRARY}")
endif()

if(LAYER_HOST_IMPORT_LIBRARY)
    if(NOT EXISTS "${LAYER_HOST_IMPORT_LIBRARY}")
        message(FATAL_ERROR "LAYER_HOST_IMPORT_LIBRARY: no such file: ${LAYER_HOST_IMPORT_LIBRARY}")
    endif()
    target_link_libraries(layer PRIVATE "${LAYER_HOST_IMPORT_LIBRARY}")
    return()
endif()

if(NOT LAYER_MSVC_ABI)
    message(FATAL_ERROR
        "This compiler needs the host's own import library: set LAYER_HOST_IMPORT_LIBRARY to its "
        "path, or build with the windows preset (cmake/msvc-abi.cmake).")
endif()

find_program(LAYER_BASH bash REQUIRED)
set(host_def_file ${CMAKE_SOURCE_DIR}/host/host-msvc.def)
set(host_import_library ${CMAKE_BINARY_DIR}/host_import.lib)

# The import library, remade when the interface changes. The definition file is checked against
# the header first, so the two cannot drift apart unnoticed.
add_custom_command(
    OUTPUT ${host_import_library}
    COMMAND ${LAYER_BASH} ${CMAKE_SOURCE_DIR}/scripts/check-host-def.sh --abi msvc
            ${CMAKE_SOURCE_DIR}/host/host.h ${host_def_file}
    COMMAND ${CMAKE_DLLTOOL} -m i386:x86-64 -d ${host_def_file} -D ${LAYER_HOST_MODULE}
            -l ${host_import_library}
    DEPENDS ${host_def_file} ${CMAKE_SOURCE_DIR}/host/host.h
            ${CMAKE_SOURCE_DIR}/scripts/check-host-def.sh
    COMMENT "Making the import library of ${LAYER_HOST_MODULE} from ${host_def_file}"
    VERBATIM)
add_custom_target(host_import_library DEPENDS ${host_import_library})
add_dependencies(layer host_import_library)
target_link_libraries(layer PRIVATE ${host_import_library})
set_property(TARGET layer APPEND PROPERTY LINK_DEPENDS ${host_import_library})
