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
    # The runtime is compiled once; the very object goes into layer.p and into the DLL that
    # `make windows-check` loads and unloads under Wine to see static objects and atexit at work.
    add_library(layer_msvc_runtime OBJECT ${CMAKE_SOURCE_DIR}/msvc/runtime.cpp)
    target_compile_options(layer_msvc_runtime PRIVATE -fno-exceptions -fno-rtti)
    layer_warnings(layer_msvc_runtime)
    layer_reproducible(layer_msvc_runtime)
    function(layer_link_msvc_module target)
        target_link_libraries(${target} PRIVATE layer_msvc_runtime "${LAYER_UCRT_LIBRARY}")
        # /Brepro: the header's time stamp is a hash of the contents, not the time of the link,
        # so relinking the same objects makes the same DLL.
        target_link_options(${target} PRIVATE -nostdlib -Wl,/NODEFAULTLIB -Wl,/ENTRY:layer_dll_entry
            -Wl,/OPT:REF -Wl,/OPT:ICF -Wl,/Brepro)
    endfunction()
    layer_link_msvc_module(layer)

    # build-windows/static_lifetime.dll (not built by default): a module linked as layer.p is, whose
    # static objects and atexit function report to the program that loads it,
    # static_lifetime_driver.exe of the stand-in build (scripts/run-static-lifetime.sh). Its one
    # import from that program comes through a library made from the program's export list.
    set(driver_def_file ${CMAKE_SOURCE_DIR}/tests/standin/static_lifetime_driver.def)
    set(driver_import_library ${CMAKE_BINARY_DIR}/static_lifetime_driver.lib)
    add_custom_command(
        OUTPUT ${driver_import_library}
        COMMAND ${CMAKE_DLLTOOL} -m i386:x86-64 -d ${driver_def_file} -D static_lifetime_driver.exe
                -l ${driver_import_library}
        DEPENDS ${driver_def_file}
        COMMENT "Making the import library of static_lifetime_driver.exe"
        VERBATIM)
    add_custom_target(static_lifetime_driver_import_library DEPENDS ${driver_import_library})
    add_library(static_lifetime MODULE EXCLUDE_FROM_ALL
        ${CMAKE_SOURCE_DIR}/tests/standin/static_lifetime.cpp)
    target_compile_options(static_lifetime PRIVATE -fno-exceptions -fno-rtti)
    layer_warnings(static_lifetime)
    layer_link_msvc_module(static_lifetime)
    add_dependencies(static_lifetime static_lifetime_driver_import_library)
    target_link_libraries(static_lifetime PRIVATE ${driver_import_library})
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
