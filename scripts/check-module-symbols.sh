#!/usr/bin/env bash
# Checks the plug-in module against the host interface, so that a missing or misspelt host
# function fails the build instead of a user's host at load time:
#   - the module exports exactly the four entry points, and nothing of ours besides;
#   - every symbol it leaves unresolved is either the C runtime's (versioned) or a function of
#     host/host.h, or a member of the Undoable base;
#   - hostsim exports each of them, and every function of the header.
# Usage: check-module-symbols.sh MODULE HOSTSIM HEADER
set -euo pipefail
module=$1
host=$2
header=$3

fail=0
complain() {
    echo "check-module-symbols: $*" >&2
    fail=1
}

entry_points=$'AC3DPluginAbout\nAC3DPluginExit\nAC3DPluginInfo\nAC3DPluginInit'
interface=$(grep -E '^HOST_API ' "$header" | grep -oE '[A-Za-z_][A-Za-z0-9_]*\(' |
    sed 's/($//' | sort -u)
[ -n "$interface" ] || complain "no host function found in $header"

exported=$(nm -D --defined-only "$module" | awk '{print $3}' | sort -u)
if [ "$exported" != "$entry_points" ]; then
    complain "$module must export exactly the four entry points; it exports:"
    echo "$exported" | sed 's/^/    /' >&2
fi

host_exports=$(nm -D --defined-only "$host" | awk '{print $3}' | sort -u)
unresolved=$(nm -D --undefined-only "$module" | awk '$1 == "U" {print $2}' | grep -v '@' | sort -u || true)
for symbol in $unresolved; do
    if ! grep -qxF "$symbol" <<<"$interface" && [[ $symbol != _ZN8Undoable* ]]; then
        complain "$module needs '$symbol', which is not part of the host interface"
    fi
    grep -qxF "$symbol" <<<"$host_exports" || complain "$host does not export '$symbol', which $module needs"
done
for symbol in $interface; do
    grep -qxF "$symbol" <<<"$host_exports" || complain "$host does not export host function '$symbol'"
done

[ $fail -eq 0 ] && echo "check-module-symbols: $(wc -w <<<"$unresolved") host symbols resolved, 4 entry points exported"
exit $fail
