#!/usr/bin/env bash
# Reads the Windows plug-in's export and import tables back from the DLL and checks what the host
# and a user's machine will see:
#   - a 64-bit PE DLL;
#   - it exports exactly AC3DPluginInit, AC3DPluginExit, AC3DPluginAbout and AC3DPluginInfo,
#     unmangled, and nothing else;
#   - it imports from the host program and from Windows system DLLs only: no MinGW runtime DLL
#     (libgcc_s, libstdc++, libwinpthread ...) has to sit beside it;
#   - with --def, every name it imports from the host is one the definition file lists (for the
#     Microsoft-ABI build host/host-msvc.def: Undoable under its Microsoft names, no Itanium
#     name), and its C runtime is the Universal C Runtime (ucrtbase.dll or its api-ms-win-crt-*
#     sets), whose heap is the one an MSVC-built host allocates from: msvcrt.dll is refused.
#
# Usage: scripts/check-windows-dll.sh [--host MODULE] [--def DEF_FILE] DLL
#   MODULE is the host program's file name; by default the LAYER_HOST_MODULE of the CMakeCache.txt
#   beside the DLL, else ac3d.exe. OBJDUMP overrides the objdump used.
# Exits 0 when all holds, 1 when something does not (each fault is printed), 2 on bad usage.
set -euo pipefail

usage() { echo "usage: $0 [--host MODULE] [--def DEF_FILE] DLL" >&2; exit 2; }

host_module=""
def_file=""
while [ $# -gt 0 ]; do
    case "$1" in
        --host) [ $# -ge 2 ] || usage; host_module=$2; shift 2 ;;
        --def) [ $# -ge 2 ] || usage; def_file=$2; shift 2 ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -eq 1 ] || usage
dll=$1
[ -f "$dll" ] || { echo "check-windows-dll: no such file: $dll" >&2; exit 2; }

if [ -z "$host_module" ]; then
    cache="$(dirname "$dll")/CMakeCache.txt"
    [ -f "$cache" ] && host_module=$(sed -n 's/^LAYER_HOST_MODULE:[A-Z]*=//p' "$cache")
    host_module=${host_module:-ac3d.exe}
fi

objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
command -v "$objdump" >/dev/null || {
    echo "check-windows-dll: $objdump not found (package binutils-mingw-w64-x86-64)" >&2; exit 2; }

expected_exports="AC3DPluginAbout AC3DPluginExit AC3DPluginInfo AC3DPluginInit"

# Windows' own DLLs a plug-in may use. Anything else must be the host program.
is_system_dll() {
    case "${1,,}" in
        kernel32.dll | ntdll.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | \
            msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) return 0 ;;
    esac
    return 1
}

# The libraries of the MinGW-w64 compiler's own runtime, which a user does not have.
is_mingw_runtime_dll() {
    case "${1,,}" in
        libgcc_s_*.dll | libstdc++*.dll | libwinpthread*.dll | libssp*.dll | libgomp*.dll | \
            libatomic*.dll | libquadmath*.dll | mingwm10.dll) return 0 ;;
    esac
    return 1
}

tables=$(LC_ALL=C "$objdump" -p "$dll") || { echo "check-windows-dll: $objdump cannot read $dll" >&2; exit 1; }

faults=0
fault() { echo "check-windows-dll: $*" >&2; faults=$((faults + 1)); }

grep -q 'file format pei-x86-64' <<<"$tables" || fault "not a 64-bit PE image"
grep -Eq '^Magic[[:space:]]+020b' <<<"$tables" || fault "not PE32+"
sed -n '/^Characteristics/,/^$/p' <<<"$tables" | grep -qw DLL || fault "not a DLL"

# The export names: the lines "[   n] Name" under the name pointer table, up to the blank line.
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$tables" \
    | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
for name in $expected_exports; do
    grep -qxF "$name" <<<"$exports" || fault "entry point not exported: $name"
done
while IFS= read -r name; do
    [ -n "$name" ] || continue
    case " $expected_exports " in *" $name "*) ;; *) fault "exported but must not be: $name" ;; esac
done <<<"$exports"

imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$tables")
host_imported=0
while IFS= read -r module; do
    [ -n "$module" ] || continue
    if [ "${module,,}" = "${host_module,,}" ]; then
        host_imported=1
    elif is_mingw_runtime_dll "$module"; then
        fault "needs a MinGW runtime DLL: $module (link the compiler's runtime statically)"
    elif ! is_system_dll "$module"; then
        fault "needs a DLL that is neither a Windows system DLL nor the host: $module"
    fi
done <<<"$imports"
[ $host_imported -eq 1 ] || fault "imports nothing from the host program $host_module"

if [ -n "$def_file" ]; then
    [ -r "$def_file" ] || { echo "check-windows-dll: cannot read $def_file" >&2; exit 2; }
    listed=$(awk '{ sub(/;.*/, "") } /^[ \t]*EXPORTS[ \t]*$/ { on = 1; next } on && NF { print $1 }' "$def_file")
    # The names under the host's "DLL Name:" line: "\tRVA  HINT  NAME" rows up to the blank line.
    host_names=$(awk -v host="${host_module,,}" '
        /^[ \t]*DLL Name:/ { name = tolower($3); in_host = (name == host); next }
        in_host && /^[ \t]*$/ { in_host = 0 }
        in_host && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print $3 }' <<<"$tables")
    while IFS= read -r name; do
        [ -n "$name" ] || continue
        grep -qxF -- "$name" <<<"$listed" || fault "imports from the host a name $def_file does not list: $name"
    done <<<"$host_names"
    grep -qi '^msvcrt\.dll$' <<<"$imports" &&
        fault "uses msvcrt.dll, whose heap is not the Universal C Runtime's an MSVC-built host frees with"
    grep -Eqi '^(ucrtbase\.dll|api-ms-win-crt-.*\.dll)$' <<<"$imports" ||
        fault "does not use the Universal C Runtime (ucrtbase.dll)"
fi

if [ $faults -ne 0 ]; then
    echo "check-windows-dll: $dll: $faults fault(s)" >&2
    exit 1
fi
echo "check-windows-dll: $dll: 64-bit DLL exporting $(paste -sd ' ' <<<"$exports")"
echo "check-windows-dll: imports from $(paste -sd ' ' <<<"$imports")"
[ -z "$def_file" ] || echo "check-windows-dll: every name imported from $host_module is listed in $def_file"
