#!/usr/bin/env bash
# The dialog's tests in the Tcl/Tk releases a host may embed besides the system's 8.6, which
# `make test` runs: 8.4 and 8.5 built from source, and Debian 13's 9.0.1. For each version:
#   - the Tcl/Tk itself (scripts/build-tk.sh), kept in build-tk/VERSION/ between runs;
#   - hostsim built against it in build-tk/VERSION/hostsim/ (only hostsim; the plug-in does not
#     use Tcl, so the module of build/ is the one loaded);
#   - every tests/dialog/*.test in that Tk's own tclsh, the stand-in plug-in behind the dialog;
#   - every tests/e2e/dialog*.test in that hostsim, the real plug-in behind the dialog.
# Each test file under its own private X server, as ctest runs them. A new test file in either
# place is run without being named here.
# Usage: scripts/tk-versions.sh [VERSION...]   (default: 8.4 8.5 9.0); build/ must be built.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(8.4 8.5 9.0)
plugin=$root/build/layer.p
if [ ! -f "$plugin" ] || [ ! -f "$root/build/layer.tcl" ]; then
    echo "$0: build/layer.p and build/layer.tcl are missing: run make build first" >&2
    exit 1
fi

# The pieces of one version: where its Tcl/Tk lives, its tclsh, its headers and libraries, and
# how a program runs with them (9.0's C library is newer than this system's, so its programs
# run through that release's own loader).
describe() {
    local version=$1 tree=$root/build-tk/$1
    run_with=()
    link_flags=
    case $version in
        8.4 | 8.5)
            tclsh=$tree/install/bin/tclsh$version
            include_dir=$tree/install/include
            tcl_library=$tree/install/lib/libtcl$version.so
            tk_library=$tree/install/lib/libtk$version.so
            ;;
        9.0)
            local system=$tree/root
            local libraries=$system/usr/lib/x86_64-linux-gnu
            tclsh=$system/usr/bin/tclsh9.0
            include_dir=$system/usr/include/tcl9.0
            tcl_library=$libraries/libtcl9.0.so
            tk_library=$libraries/libtcl9tk9.0.so
            run_with=(env TCL_LIBRARY="$system/usr/lib/tcl9.0" TK_LIBRARY="$system/usr/lib/tk9.0"
                TCLLIBPATH="$system/usr/lib/tcltk/x86_64-linux-gnu"
                TCL9_0_TM_PATH="$system/usr/lib/tcl9.0/tcl9"
                "$libraries/ld-linux-x86-64.so.2"
                --library-path "$libraries:/usr/lib/x86_64-linux-gnu:/lib/x86_64-linux-gnu")
            # Linked here against this system's older C library; its own is the one it runs with.
            link_flags="-Wl,--allow-shlib-undefined -Wl,-rpath-link,$libraries"
            ;;
        *)
            echo "$0: no Tcl/Tk $version here (8.4, 8.5 or 9.0)" >&2
            exit 2
            ;;
    esac
}

# hostsim against this version's Tcl and Tk, in its own build folder.
build_hostsim() {
    local version=$1 folder=$root/build-tk/$1/hostsim
    cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAYER_WERROR=ON \
        -DHOSTSIM_TCL_INCLUDE_DIR="$include_dir" -DHOSTSIM_TCL_LIBRARY="$tcl_library" \
        -DHOSTSIM_TK_LIBRARY="$tk_library" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" >/dev/null
    cmake --build "$folder" --target hostsim -j2 >"$folder/build.log" 2>&1 ||
        { cat "$folder/build.log"; echo "$0: hostsim did not build against Tcl/Tk $version" >&2; exit 1; }
    hostsim=$folder/hostsim
}

failures=()

# Runs one test file under a private X server; its output is kept in build-tk/VERSION/logs/.
run_test() {
    local version=$1 file=$2
    shift 2
    local log
    log=$root/build-tk/$version/logs/$(basename "$(dirname "$file")")-$(basename "$file" .test).log
    mkdir -p "$(dirname "$log")"
    local start=$SECONDS
    if xvfb-run -a -s "-screen 0 1280x1024x24" "${run_with[@]}" "$@" >"$log" 2>&1; then
        echo "Tk $version: ${file#"$root"/} passed ($((SECONDS - start)) s)"
    else
        tail -n 60 "$log"
        echo "Tk $version: ${file#"$root"/} FAILED (the whole output: ${log#"$root"/})"
        failures+=("$version ${file#"$root"/}")
    fi
}

for version in "${versions[@]}"; do
    describe "$version"
    "$root/scripts/build-tk.sh" "$version"
    start=$SECONDS
    build_hostsim "$version"
    echo "Tk $version: hostsim built ($((SECONDS - start)) s)"
    for file in "$root"/tests/dialog/*.test; do
        run_test "$version" "$file" "$tclsh" "$file"
    done
    for file in "$root"/tests/e2e/dialog*.test; do
        run_test "$version" "$file" "$hostsim" --plugin "$plugin" --script "$file"
    done
done

if [ ${#failures[@]} -gt 0 ]; then
    printf 'failed: %s\n' "${failures[@]}" >&2
    exit 1
fi
