#!/usr/bin/env bash
# Proves under Wine that the Microsoft-ABI build's runtime (msvc/runtime.cpp) runs the constructors
# of objects with static storage when its DLL is loaded, and what was registered with atexit (the
# destructors of those objects among it) when the DLL is unloaded, last registered first.
#
# The DLL is build-windows/static_lifetime.dll (tests/standin/static_lifetime.cpp), linked as
# layer.p is and with the same object of the runtime. The driver, static_lifetime_driver.exe of
# the stand-in build, loads it, calls it twice, unloads it and prints the events in the order they
# happened, its own steps among them; they must be exactly the expected file's lines.
#
# Usage: scripts/run-static-lifetime.sh DRIVER DLL EXPECTED
# Installs wine64 when missing; uses the Wine prefix beside the driver (wine-prefix/, as
# scripts/run-scenario.sh does) and leaves the events there (static-lifetime.txt).
# Exits 0 when the events are the expected ones, 1 when the run fails or they differ, 2 on bad
# usage.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 DRIVER DLL EXPECTED" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
driver=$(realpath "$1")
dll=$(realpath "$2")
expected=$(realpath "$3")
for file in "$driver" "$dll" "$expected"; do
    [ -f "$file" ] || { echo "run-static-lifetime: no such file: $file" >&2; exit 2; }
done

fail() { echo "run-static-lifetime: FAILED: $*" >&2; exit 1; }

"$root/scripts/install-deps.sh" wine64
wine=$(dpkg -L wine64 | grep -E '/wine64$' | head -n 1)
[ -x "$wine" ] || fail "no wine64 program in the wine64 package"

out_dir=$(dirname "$driver")
events=$out_dir/static-lifetime.txt
export WINEPREFIX=$out_dir/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The driver loads the DLL by its bare name from the DLL's folder, as a host loads a plug-in.
if ! (cd "$(dirname "$dll")" && "$wine" "$driver" "$(basename "$dll")") \
    >"$events" 2>"$out_dir/static-lifetime.err"; then
    grep -v '^wine: ' "$out_dir/static-lifetime.err" >&2 || true
    fail "$(basename "$driver") did not load, call and unload $(basename "$dll") under Wine"
fi
# Wine's console writes CR LF.
sed -i 's/\r$//' "$events"

if ! diff -u --label expected "$expected" --label "under Wine" "$events" >&2; then
    fail "$(basename "$dll"): static objects and atexit functions did not run as expected"
fi
echo "run-static-lifetime: $(basename "$dll") under Wine: static objects constructed at load, atexit" \
     "functions and destructors run at unload, last registered first ($(wc -l <"$events") events as expected)"
