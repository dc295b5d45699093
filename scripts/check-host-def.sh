#!/usr/bin/env bash
# Checks that a definition file of the host interface lists exactly what host/host.h declares:
# every HOST_API function by its C name, and every member of a HOST_API class that the host
# implements under the name the C++ ABI gives it: the Microsoft ABI of Visual C++ for
# host/host-msvc.def (from which the Windows build makes its import library and the Windows
# stand-in host takes its export list), or the Itanium ABI of GCC and clang on Linux (and of
# MinGW-w64). A name missing from the list would surface only as a link failure of the Windows
# build; a name left over would make the import library promise something the host no longer has.
#
# Usage: scripts/check-host-def.sh [--abi msvc|itanium] [HEADER [DEF_FILE]]
#   (defaults: msvc, host/host.h, host/host-msvc.def)
# Prints what differs and exits 1 when the two disagree, 2 when a declaration cannot be read.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
abi=msvc
if [ "${1:-}" = "--abi" ]; then
    [ $# -ge 2 ] || { echo "check-host-def: --abi needs itanium or msvc" >&2; exit 2; }
    abi=$2
    shift 2
fi
case "$abi" in
    itanium | msvc) ;;
    *) echo "check-host-def: unknown ABI $abi (msvc or itanium)" >&2; exit 2 ;;
esac
header=${1:-$root/host/host.h}
def_file=${2:-$root/host/host-msvc.def}

for file in "$header" "$def_file"; do
    [ -r "$file" ] || { echo "check-host-def: cannot read $file" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One declaration per line: comments and preprocessor lines dropped, the text flattened, then cut
# after every ';', '{' and '}'.
sed -e 's://.*$::' -e '/^[[:space:]]*#/d' "$header" | tr '\n\t' '  ' \
    | sed -e 's/[;{}]/&\n/g' | sed -e 's/^ *//' -e 's/  */ /g' >"$work/declarations"

# The names the header asks for. A member the script cannot name with certainty (parameters,
# qualifiers, operators) stops the check rather than being guessed.
awk -v abi="$abi" -v out="$work/expected" -v data_out="$work/data_allowed" '
function fail(message) { print "check-host-def: " message > "/dev/stderr"; failed = 1; exit 2 }
function name_before_paren(text,    head, words, n) {
    head = substr(text, 1, index(text, "(") - 1)
    sub(/ +$/, "", head)
    n = split(head, words, /[ *&]+/)
    return words[n]
}
# The Microsoft ABI names a member without parameters of a class at namespace scope: a public
# constructor ??0, a destructor ??1 (one name, virtual or not), any other member returning void
# by its name; "U" marks a virtual member, "Q" a plain one, "EAA" a 64-bit non-const this.
function msvc_name(class_name, name, text,    access, head) {
    access = (text ~ /(^| )virtual /) ? "UEAA" : "QEAA"
    if (name == class_name) return "??0" class_name "@@QEAA@XZ"
    if (name == "~" class_name) return "??1" class_name "@@" access "@XZ"
    head = substr(text, 1, index(text, "(") - 1)
    if (head !~ /(^| )void +[A-Za-z_][A-Za-z_0-9]* *$/) fail("cannot name a member returning other than void: " text)
    return "?" name "@" class_name "@@" access "XXZ"
}
function parameters_of(text,    rest) {
    rest = substr(text, index(text, "(") + 1)
    return substr(rest, 1, index(rest, ")") - 1)
}
class_name == "" && /^(class|struct) HOST_API [A-Za-z_][A-Za-z_0-9]* *(:.*)?\{$/ {
    split($0, words, / +/); class_name = words[3]; sub(/\{$/, "", class_name); depth = 1
    # A build with RTTI would import the type information of the class, listed as DATA.
    if (abi == "msvc") print "??_R0?AV" class_name "@@@8" > data_out
    else print "_ZTI" length(class_name) class_name > data_out
    next
}
class_name != "" {
    if ($0 ~ /\{$/) depth++
    if ($0 ~ /^\}/) { if (--depth == 0) class_name = ""; next }
    if (depth != 1 || index($0, "(") == 0) next
    if ($0 ~ /= *(0|delete|default) *;$/) next  # pure or compiler-made: nothing to import
    if ($0 ~ /operator/) fail("cannot name the operator in: " $0)
    name = name_before_paren($0)
    parameters = parameters_of($0)
    if (parameters !~ /^ *(void)? *$/) fail("cannot name a member with parameters: " $0)
    after = substr($0, index($0, ")") + 1)
    if (after !~ /^ *(override)? *;$/) fail("cannot name a qualified member: " $0)
    if (abi == "msvc") { print msvc_name(class_name, name, $0) > out; next }
    prefix = "_ZN" length(class_name) class_name
    if (name == class_name) { print prefix "C1Ev" > out; print prefix "C2Ev" > out; next }
    if (name == "~" class_name) {
        if ($0 ~ /virtual/) print prefix "D0Ev" > out
        print prefix "D1Ev" > out; print prefix "D2Ev" > out; next
    }
    print prefix length(name) name "Ev" > out
    next
}
/HOST_API/ && index($0, "(") > 0 { print name_before_paren($0) > out }
END { if (failed) exit 2 }
' "$work/declarations"
touch "$work/expected" "$work/data_allowed"
sort -u "$work/expected" -o "$work/expected"

# The names the definition file lists: the first word of each line after EXPORTS; those marked
# DATA apart.
awk -v data_out="$work/listed_data" '
{ sub(/;.*/, "") }
/^[ \t]*$/ { next }
/^[ \t]*EXPORTS[ \t]*$/ { in_exports = 1; next }
in_exports && / DATA[ \t]*$/ { print $1 > data_out; next }
in_exports { print $1 }
' "$def_file" | sort >"$work/listed"
touch "$work/listed_data"

sort -u "$work/listed" >"$work/listed_names"
sort -u "$work/listed_data" >"$work/listed_data_names"
sort -u "$work/data_allowed" >"$work/data_allowed_names"

status=0
# Prints the names (one a line) under the title when there are any, and marks the check failed.
report() {
    local title=$1 names=$2
    [ -n "$names" ] || return 0
    echo "check-host-def: $title:" >&2
    while IFS= read -r name; do echo "    $name" >&2; done <<<"$names"
    status=1
}
report "listed twice in $def_file" "$(uniq -d "$work/listed")"
report "declared in $header but missing from $def_file" \
    "$(comm -23 "$work/expected" "$work/listed_names")"
report "listed in $def_file but not declared in $header" \
    "$(comm -13 "$work/expected" "$work/listed_names")"
report "DATA entries in $def_file that are no type information of a host class" \
    "$(comm -13 "$work/data_allowed_names" "$work/listed_data_names")"

[ $status -eq 0 ] && echo "check-host-def: $(wc -l <"$work/expected") host names; header and definition file agree"
exit $status
