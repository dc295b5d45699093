#!/usr/bin/env bash
# Checks that the release rebuilds byte for byte: the commit checked out (HEAD) is cloned into two
# temporary folders whose paths differ (in length too), each clone builds the Linux and the
# Windows plug-in from clean with the presets `make dist` uses and makes the archives with
# scripts/make-dist.sh, and the two sets (both archives and SHA256SUMS) must be identical. When
# DIST is given, holds a SHA256SUMS, and the working tree has no uncommitted change to a tracked
# file, DIST's SHA256SUMS must be the same too: `make dist` in this very folder made the same
# archives as the clean builds elsewhere.
#
# Only what the archives need is built (layer.p, layer.tcl; no hostsim, no tests), at -j2: some
# 20 s on two cores. The clones are removed afterwards.
#
# Usage: scripts/check-reproducible.sh [DIST]
# Exits 0 when all holds, 1 when something differs or a build fails (saying what), 2 on bad usage.
set -euo pipefail

[ $# -le 1 ] || { echo "usage: $0 [DIST]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-}

fail() { echo "check-reproducible: FAILED: $*" >&2; exit 1; }

commit=$(git -C "$root" rev-parse HEAD) || fail "$root is not a git checkout"
work=$(mktemp -d "${TMPDIR:-/tmp}/layer-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# build_release FOLDER: a clone of the commit in FOLDER, built from clean, its archives in
# FOLDER/dist. The build's output goes to FOLDER.log, shown when it fails.
build_release() {
    local folder=$1 log=$1.log
    mkdir -p "$(dirname "$folder")"
    if ! {
        git clone --quiet --no-checkout "$root" "$folder" &&
            git -C "$folder" checkout --quiet --detach "$commit" &&
            cd "$folder" &&
            cmake --preset default &&
            cmake --build --preset default -j2 --target layer layer_script &&
            cmake --preset windows &&
            cmake --build --preset windows --target layer &&
            scripts/make-dist.sh build build-windows dist
    } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        fail "building the release in $folder (above)"
    fi
}

# Two folders: different names, different depths, different lengths.
first=$work/a/layer
second=$work/second-clone/of-the-same-commit/layer-$commit
start=$(date +%s)
echo "check-reproducible: building $commit from clean in $first"
(build_release "$first")
echo "check-reproducible: building $commit from clean in $second"
(build_release "$second")

# members ARCHIVE INTO: unpacks ARCHIVE into INTO, to name the files that differ.
members() {
    mkdir -p "$2"
    case "$1" in
        *.zip) python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2" ;;
        *.tar.gz) tar -xzf "$1" -C "$2" ;;
    esac
}

differ=0
for file in $(cd "$first/dist" && LC_ALL=C ls); do
    if ! cmp -s "$first/dist/$file" "$second/dist/$file"; then
        differ=1
        echo "check-reproducible: $file differs between the two builds" >&2
        case "$file" in
            *.zip | *.tar.gz)
                members "$first/dist/$file" "$work/unpacked/first/$file"
                members "$second/dist/$file" "$work/unpacked/second/$file"
                diff -r "$work/unpacked/first/$file" "$work/unpacked/second/$file" | sed 's/^/    /' >&2 || true
                ;;
        esac
    fi
done
[ "$(cd "$first/dist" && LC_ALL=C ls)" = "$(cd "$second/dist" && LC_ALL=C ls)" ] ||
    { differ=1; echo "check-reproducible: the two builds made different files" >&2; }
[ $differ -eq 0 ] || fail "the release is not the same byte for byte when built again from $commit"
echo "check-reproducible: two clean builds of $commit in different folders made the same archives" \
    "($(($(date +%s) - start)) s):"
sed 's/^/    /' "$first/dist/SHA256SUMS"

if [ -n "$dist" ]; then
    if [ ! -f "$dist/SHA256SUMS" ]; then
        echo "check-reproducible: no $dist/SHA256SUMS to compare with (make dist makes it)"
    elif [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
        echo "check-reproducible: $dist not compared: the working tree has uncommitted changes," \
            "and the clean builds are of the commit"
    elif ! cmp -s "$dist/SHA256SUMS" "$first/dist/SHA256SUMS"; then
        diff "$dist/SHA256SUMS" "$first/dist/SHA256SUMS" | sed 's/^/    /' >&2 || true
        fail "$dist (make dist here) differs from the clean builds of $commit (< $dist, > clean)"
    else
        echo "check-reproducible: $dist, made by make dist here, is the same"
    fi
fi
