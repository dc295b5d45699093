#!/usr/bin/env bash
# Makes the release archives from the Linux and the Windows (Microsoft-ABI) builds:
#   OUT/layer-VERSION-windows-x64.zip     layer-VERSION-windows-x64/{layer.p,layer.tcl,INSTALL.txt,LICENSE,CHANGELOG.md}
#   OUT/layer-VERSION-linux-x86_64.tar.gz layer-VERSION-linux-x86_64/{the same}
#   OUT/SHA256SUMS
# VERSION is the CMake project's (the project() line of CMakeLists.txt, the one place it is
# written), read from both builds' caches, which must agree with that line; both modules must
# report it in their info text ("Plyset layers VERSION: ..."), CHANGELOG.md's latest section
# must be its own (scripts/check-changelog.sh: not "Unreleased", not another version) and
# README.md must name it as the current release. The Linux module goes in without its debug
# information. Nothing else of the repository goes in: not the tests' scenes, which are not ours.
#
# The archives are the same byte for byte when made again from the same commit, in any folder
# (make dist-reproducible checks it): the modules are built without the folder's path
# (CMakeLists.txt), every file and folder in the archives has the commit's time (or
# SOURCE_DATE_EPOCH's, when set), fixed modes and owner 0, in the order of their names, and gzip
# writes no name or time of its own.
#
# Usage: scripts/make-dist.sh LINUX_BUILD WINDOWS_BUILD OUT
# Exits 0 with the archives made, 1 when an input is missing or inconsistent.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 LINUX_BUILD WINDOWS_BUILD OUT" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$1
windows_build=$2
out=$3

fail() { echo "make-dist: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] || fail "no project version in $linux_build/CMakeCache.txt (configure it first)"
windows_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_build/CMakeCache.txt" 2>/dev/null || true)
[ "$windows_version" = "$version" ] ||
    fail "the Windows build is of version '$windows_version', the Linux build of $version: rebuild both"
project_version=$(sed -n 's/^project(layer VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[ "$project_version" = "$version" ] ||
    fail "CMakeLists.txt is of version '$project_version', the builds of $version: rebuild both"
"$root/scripts/check-changelog.sh" "$root/CHANGELOG.md" "$version" ||
    fail "CHANGELOG.md is not the changelog of release $version (above)"
grep -q "^The current release is version $version\." "$root/README.md" ||
    fail "README.md does not name $version as the current release (its section \"Installing it in the host\")"
for file in "$linux_build/layer.p" "$windows_build/layer.p" "$root/layer.tcl" "$root/LICENSE"; do
    [ -f "$file" ] || fail "missing: $file"
done
for module in "$linux_build/layer.p" "$windows_build/layer.p"; do
    grep -aq "Plyset layers $version: " "$module" ||
        fail "$module does not report version $version in its info text: rebuild it"
done

# The time of every file in the archives: SOURCE_DATE_EPOCH when set, else the commit's.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    epoch=$SOURCE_DATE_EPOCH
else
    epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 0)
fi
[[ $epoch =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH is not a number of seconds: '$epoch'"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# stage PLATFORM MODULE: the folder an archive holds.
stage() {
    local platform=$1 module=$2 dir=$work/layer-$version-$1
    mkdir -p "$dir"
    cp "$module" "$dir/layer.p"
    cp "$root/layer.tcl" "$root/LICENSE" "$root/CHANGELOG.md" "$dir/"
    sed "s/@VERSION@/$version/g" "$root/packaging/INSTALL-${platform%%-*}.txt" >"$dir/INSTALL.txt"
    chmod 755 "$dir"
    chmod 644 "$dir"/*
    touch -d "@$epoch" "$dir" "$dir"/*
}

stage windows-x64 "$windows_build/layer.p"
stage linux-x86_64 "$linux_build/layer.p"
strip --strip-debug "$work/layer-$version-linux-x86_64/layer.p"
touch -d "@$epoch" "$work/layer-$version-linux-x86_64/layer.p"

mkdir -p "$out"
zip_name=layer-$version-windows-x64.zip
tar_name=layer-$version-linux-x86_64.tar.gz
rm -f "$out/$zip_name" "$out/$tar_name" "$out/SHA256SUMS"

(cd "$work" && LC_ALL=C tar --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$epoch" -cf - "layer-$version-linux-x86_64") | gzip -9 -n >"$out/$tar_name"
python3 - "$work" "layer-$version-windows-x64" "$out/$zip_name" "$epoch" <<'PYTHON'
import os, sys, time, zipfile
work, folder, archive, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
    for name in sorted(os.listdir(os.path.join(work, folder)), key=lambda n: n.encode()):
        info = zipfile.ZipInfo(folder + "/" + name, stamp)
        info.external_attr = 0o644 << 16
        info.create_system = 3  # Unix, wherever the archive is made
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(work, folder, name), "rb") as data:
            out.writestr(info, data.read())
PYTHON
(cd "$out" && sha256sum "$zip_name" "$tar_name" >SHA256SUMS)
echo "make-dist: version $version"
(cd "$out" && ls -l "$zip_name" "$tar_name" SHA256SUMS | awk '{print "make-dist:", $5, $NF}')
