#!/usr/bin/env bash
# Runs a scenario (standin/scenario.h) through the same driver on both platforms and compares the
# transcripts: natively, scenario_host with the Linux layer.p; under Wine, the Windows stand-in
# host ac3d.exe with the Microsoft-ABI layer.p. Both must be the same byte for byte: the same
# messages, trace lines, data texts, undo step names, counts and host calls.
#
# Before running, it reads ac3d.exe's export table back: the host interface exactly as
# host/host-msvc.def lists it (the list layer.p's import library was made from), as the real
# host exports it.
#
# Usage: scripts/run-scenario.sh LINUX_HOST LINUX_MODULE WINDOWS_HOST WINDOWS_MODULE SCENARIO
# Installs wine64 when missing (scripts/install-deps.sh). The Wine prefix is made beside the
# Windows host (wine-prefix/) the first time, which takes some seconds. Leaves both transcripts
# beside the Windows host (scenario-linux.txt, scenario-windows.txt).
# Exits 0 when they agree, 1 when a run fails or they differ (saying which and how), 2 on bad
# usage.
set -euo pipefail

[ $# -eq 5 ] || { echo "usage: $0 LINUX_HOST LINUX_MODULE WINDOWS_HOST WINDOWS_MODULE SCENARIO" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
linux_host=$(realpath "$1")
linux_module=$(realpath "$2")
windows_host=$(realpath "$3")
windows_module=$(realpath "$4")
scenario=$(realpath "$5")
for file in "$linux_host" "$linux_module" "$windows_host" "$windows_module" "$scenario"; do
    [ -f "$file" ] || { echo "run-scenario: no such file: $file" >&2; exit 2; }
done

fail() { echo "run-scenario: FAILED: $*" >&2; exit 1; }

# The stand-in host's export table against the definition file, both ways.
def_file=$root/host/host-msvc.def
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
listed=$(awk '{ sub(/;.*/, "") } /^[ \t]*EXPORTS[ \t]*$/ { on = 1; next } on && NF { print $1 }' "$def_file" | sort)
exported=$(LC_ALL=C "$objdump" -p "$windows_host" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' \
    | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort)
if [ "$listed" != "$exported" ]; then
    diff <(echo "$listed") <(echo "$exported") | sed 's/^/    /' >&2 || true
    fail "$(basename "$windows_host") does not export exactly what $def_file lists (< listed, > exported)"
fi
echo "run-scenario: $(basename "$windows_host") exports the $(wc -l <<<"$listed") names of host/host-msvc.def"

"$root/scripts/install-deps.sh" wine64
wine=$(dpkg -L wine64 | grep -E '/wine64$' | head -n 1)
[ -x "$wine" ] || fail "no wine64 program in the wine64 package"

out_dir=$(dirname "$windows_host")
linux_transcript=$out_dir/scenario-linux.txt
windows_transcript=$out_dir/scenario-windows.txt
# The same plug-in folder text on both, so the texts the plug-in formats from it agree.
plugin_dir=plugins

# Each host is started in its module's folder and given the module by its bare name, as a host
# finds its plug-ins in its own folder.
if ! (cd "$(dirname "$linux_module")" &&
    "$linux_host" --plugin "./$(basename "$linux_module")" --plugin-dir "$plugin_dir" "$scenario") \
    >"$linux_transcript" 2>"$out_dir/scenario-linux.err"; then
    cat "$out_dir/scenario-linux.err" >&2
    fail "the scenario $(basename "$scenario") did not run on Linux ($linux_host)"
fi

export WINEPREFIX=$out_dir/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if ! (cd "$(dirname "$windows_module")" &&
    "$wine" "$windows_host" --plugin "$(basename "$windows_module")" --plugin-dir "$plugin_dir" "$scenario") \
    >"$windows_transcript" 2>"$out_dir/scenario-windows.err"; then
    grep -v '^wine: ' "$out_dir/scenario-windows.err" >&2 || true
    fail "the scenario $(basename "$scenario") did not run under Wine ($windows_host with $windows_module)"
fi

if ! diff -u --label linux "$linux_transcript" --label windows "$windows_transcript" >"$out_dir/scenario.diff"; then
    head -n 60 "$out_dir/scenario.diff" >&2
    fail "the transcripts of $(basename "$scenario") differ between Linux and Windows (see $out_dir/scenario.diff)"
fi
echo "run-scenario: $(basename "$scenario"): $(grep -c '^> ' "$linux_transcript") steps, the same transcript" \
     "($(wc -l <"$linux_transcript") lines) on Linux and under Wine"
