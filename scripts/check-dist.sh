#!/usr/bin/env bash
# Checks the release archives as a user gets them. Each is unpacked into an empty folder, then:
#   - its file list is exactly layer.p, layer.tcl, INSTALL.txt, LICENSE and CHANGELOG.md in one
#     folder named after the archive, INSTALL.txt names the version, the bundled CHANGELOG.md's
#     latest section is the version's own (scripts/check-changelog.sh: not "Unreleased"), and the
#     module's info text reports it ("Plyset layers VERSION: ...");
#   - the Windows DLL's export and import tables hold what scripts/check-windows-dll.sh demands
#     (the four entry points; the host's names of host/host-msvc.def; the UCRT);
#   - the Linux module's symbols hold what scripts/check-module-symbols.sh demands, against
#     hostsim;
#   - hostsim, pointed at the unpacked Linux folder with --plugin-dir and --plugin, loads the
#     plug-in with no word about a missing dialog script, reports the version in the about and
#     info texts, and its Tools menu entry opens the dialog (Tk under a private X server);
# and SHA256SUMS agrees with both archives.
#
# Usage: scripts/check-dist.sh DIST VERSION HOSTSIM
# Exits 0 when all holds, 1 when something does not (each fault printed), 2 on bad usage.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 DIST VERSION HOSTSIM" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath "$1")
version=$2
hostsim=$(realpath "$3")

faults=0
fault() { echo "check-dist: $*" >&2; faults=$((faults + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fault "SHA256SUMS does not match the archives"

expected_files() {
    printf '%s\n' "$1/CHANGELOG.md" "$1/INSTALL.txt" "$1/LICENSE" "$1/layer.p" "$1/layer.tcl"
}

# unpack ARCHIVE FOLDER: into an empty folder of its own; checks the file list.
unpack() {
    local archive=$1 folder=$2 into=$work/$2
    mkdir -p "$into"
    case "$archive" in
        *.zip) python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
                   "$dist/$archive" "$into" ;;
        *.tar.gz) tar -xzf "$dist/$archive" -C "$into" ;;
    esac
    local listed
    listed=$(cd "$into" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    if [ "$listed" != "$(expected_files "$folder" | LC_ALL=C sort)" ]; then
        fault "$archive holds other files than expected:"
        sed 's/^/    /' <<<"$listed" >&2
    fi
    grep -q "Layers for AC3D $version " "$into/$folder/INSTALL.txt" 2>/dev/null ||
        fault "$archive: INSTALL.txt does not name version $version"
    "$root/scripts/check-changelog.sh" "$into/$folder/CHANGELOG.md" "$version" ||
        fault "$archive: its CHANGELOG.md is not the changelog of release $version (above)"
    grep -aq "Plyset layers $version: " "$into/$folder/layer.p" 2>/dev/null ||
        fault "$archive: its layer.p does not report version $version"
}

windows=layer-$version-windows-x64
linux=layer-$version-linux-x86_64
for archive in "$windows.zip" "$linux.tar.gz"; do
    [ -f "$dist/$archive" ] || { fault "no archive $dist/$archive"; continue; }
done
[ $faults -eq 0 ] || exit 1

unpack "$windows.zip" "$windows"
unpack "$linux.tar.gz" "$linux"

"$root/scripts/check-windows-dll.sh" --host ac3d.exe --def "$root/host/host-msvc.def" \
    "$work/$windows/$windows/layer.p" >/dev/null || fault "the Windows DLL's tables (above)"
"$root/scripts/check-module-symbols.sh" "$work/$linux/$linux/layer.p" "$hostsim" "$root/host/host.h" \
    >/dev/null || fault "the Linux module's symbols (above)"

# The user's check from INSTALL.txt: the Tools menu entry opens the dialog.
folder=$work/$linux/$linux
script='
set entry [lsearch -inline -index 0 [host::menu] Plyset...]
if {$entry eq ""} { puts "no Tools menu entry Plyset..."; exit 1 }
uplevel #0 [lindex $entry 1]
update
if {![winfo exists .layer] || ![winfo ismapped .layer]} { puts "the dialog did not open"; exit 1 }
foreach text [list [host::plugin about] [host::plugin info]] {
    if {![string match "Plyset layers $version: *" $text]} { puts "not of version $version: $text"; exit 1 }
}
puts "dialog open: [wm title .layer]; [host::plugin info]"
exit 0'
if ! result=$(xvfb-run -a "$hostsim" --plugin-dir "$folder" --plugin "$folder/layer.p" \
        --eval "set version $version; $script" 2>&1); then
    fault "hostsim with the unpacked Linux folder: $result"
elif grep -q "Plyset: the dialog script" <<<"$result"; then
    fault "hostsim with the unpacked Linux folder did not find its dialog script: $result"
fi

if [ $faults -ne 0 ]; then
    echo "check-dist: $faults fault(s)" >&2
    exit 1
fi
echo "check-dist: $windows.zip and $linux.tar.gz: files, tables and symbols as expected; SHA256SUMS agrees"
echo "check-dist: hostsim with --plugin-dir $linux: $result"
