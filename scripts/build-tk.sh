#!/usr/bin/env bash
# Makes one Tcl/Tk of the versions a host may embed, under build-tk/VERSION/, from the archives in
# ../shared/tcltk (checked against its SHA256SUMS first):
#   8.4, 8.5   built from source into build-tk/VERSION/install (bin/tclshV, bin/wishV, lib/, include/)
#   9.0        Debian 13's packages unpacked into build-tk/9.0/root (run through that root's loader)
# A tree that was finished before is kept: build-tk/VERSION/done marks it.
# Usage: scripts/build-tk.sh VERSION
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 8.4|8.5|9.0" >&2
    exit 2
fi
version=$1
root=$(cd "$(dirname "$0")/.." && pwd)
sources=${TCLTK_SOURCES:-$root/../shared/tcltk}
folder=$root/build-tk/$version

[ -f "$folder/done" ] && exit 0

# Only the files this version needs, each against the list.
check_sums() {
    local file
    for file in "$@"; do
        if ! (cd "$sources" && awk -v file="$file" '$2 == file' SHA256SUMS | grep -q . &&
            awk -v file="$file" '$2 == file' SHA256SUMS | sha256sum --check --quiet -); then
            echo "$0: $sources/$file does not match SHA256SUMS" >&2
            exit 1
        fi
    done
}

# make install less the manual pages and demos, which take longer to install than the rest.
install_without_manuals() {
    local targets
    targets=$(sed -n 's/^INSTALL_TARGETS *= *//p' Makefile | sed 's/install-doc//; s/install-demos//')
    # shellcheck disable=SC2086
    make $targets
}

rm -rf "$folder"
mkdir -p "$folder"
start=$(date +%s)
case $version in
    8.4 | 8.5)
        check_sums "tcl$version-src.tar.gz" "tk$version-src.tar.gz"
        mkdir -p "$folder/src"
        tar -xzf "$sources/tcl$version-src.tar.gz" -C "$folder/src"
        tar -xzf "$sources/tk$version-src.tar.gz" -C "$folder/src"
        prefix=$folder/install
        # Old C: common symbols allowed, warnings not shown. Tk draws with the X server's core
        # fonts, as such a Tk does on X11 (no Xft, even where its headers are installed).
        flags="-O1 -fcommon -w"
        (cd "$folder/src/tcl$version/unix" &&
            sh ./configure --prefix="$prefix" --enable-shared CFLAGS="$flags" &&
            make -j2 && install_without_manuals) >"$folder/build.log" 2>&1 ||
            { tail -n 40 "$folder/build.log"; echo "$0: Tcl $version did not build" >&2; exit 1; }
        (cd "$folder/src/tk$version/unix" &&
            sh ./configure --prefix="$prefix" --with-tcl="$prefix/lib" --enable-shared \
                --disable-xft CFLAGS="$flags" &&
            make -j2 && install_without_manuals) >>"$folder/build.log" 2>&1 ||
            { tail -n 40 "$folder/build.log"; echo "$0: Tk $version did not build" >&2; exit 1; }
        rm -rf "$folder/src"
        ;;
    9.0)
        packages=$(cd "$sources" && ls debian13/*.deb)
        # shellcheck disable=SC2086
        check_sums $packages
        for package in $packages; do
            dpkg-deb -x "$sources/$package" "$folder/root"
        done
        # Tk's package index loads the library from /usr/lib, where this system has none: load it
        # from the unpacked tree instead.
        sed -i "s|/usr/lib/x86_64-linux-gnu|$folder/root/usr/lib/x86_64-linux-gnu|" \
            "$folder/root/usr/lib/tcltk/x86_64-linux-gnu/tk9.0/pkgIndex.tcl"
        ;;
    *)
        echo "$0: no Tcl/Tk $version here (8.4, 8.5 or 9.0)" >&2
        exit 2
        ;;
esac
echo "Tcl/Tk $version in build-tk/$version ($(($(date +%s) - start)) s)"
touch "$folder/done"
