# Cross-building the plug-in for 64-bit Windows in the Microsoft C++ ABI, the ABI of a host built
# with Visual C++, from Debian's packages clang, lld and llvm (llvm-dlltool) plus
# mingw-w64-x86-64-dev for the Universal C Runtime's import library. No Microsoft toolchain,
# header or library is involved:
#   - the few standard headers the plug-in includes are ours (msvc/include), declaring what it
#     uses of the C runtime as ucrtbase.dll provides it;
#   - the allocation functions, std::nothrow, _purecall and the DLL entry point are ours
#     (msvc/runtime.cpp);
#   - the C runtime is MinGW-w64's libucrt.a, the import library of ucrtbase.dll, linked by
#     lld-link (see cmake/windows.cmake, which also makes the host's import library).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LAYER_MSVC_TARGET x86_64-pc-windows-msvc)
find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET ${LAYER_MSVC_TARGET})
find_program(CMAKE_LINKER NAMES lld-link lld-link-14 REQUIRED)
find_program(CMAKE_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14)

# No C runtime to link a test program against: the compiler checks build a static library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Our headers, none of the build machine's: the compiler's own (intrinsics) stay reachable.
set(LAYER_MSVC_RUNTIME_DIR ${CMAKE_CURRENT_LIST_DIR}/../msvc)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc++ -isystem ${LAYER_MSVC_RUNTIME_DIR}/include -fno-threadsafe-statics")
# lld-link through the compiler driver; nothing linked by default (see cmake/windows.cmake).
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib")

# The Universal C Runtime's import library, from MinGW-w64's sysroot.
set(LAYER_UCRT_LIBRARY /usr/x86_64-w64-mingw32/lib/libucrt.a CACHE FILEPATH
    "Import library of ucrtbase.dll (Debian: mingw-w64-x86-64-dev)")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# None of the Windows SDK's import libraries, and no Microsoft C runtime selected by flag.
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
