#!/usr/bin/env bash
# Checks that a CHANGELOG.md is the changelog of release VERSION: its latest section (the first
# "## [" heading) is "## [VERSION] - YYYY-MM-DD". An "## [Unreleased]" section at the top, a
# section for another version or one without its date is refused: the release would carry changes
# its changelog does not list under its own number, or a number its changelog does not know.
#
# Usage: scripts/check-changelog.sh CHANGELOG VERSION
# Exits 0 when it holds, 1 when it does not (saying why), 2 on bad usage.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 CHANGELOG VERSION" >&2; exit 2; }
changelog=$1
version=$2

[ -f "$changelog" ] || { echo "check-changelog: no such file: $changelog" >&2; exit 1; }
latest=$(grep -m 1 '^## \[' "$changelog" || true)
[ -n "$latest" ] || { echo "check-changelog: $changelog has no section (## [VERSION] - DATE)" >&2; exit 1; }
if ! [[ $latest =~ ^##\ \[([^]]*)\]\ -\ ([0-9]{4}-[0-9]{2}-[0-9]{2})[[:space:]]*$ ]]; then
    echo "check-changelog: $changelog's latest section is \"$latest\", not \"## [$version] - YYYY-MM-DD\"" \
        "(a release's changes must be listed under its own number and date)" >&2
    exit 1
fi
if [ "${BASH_REMATCH[1]}" != "$version" ]; then
    echo "check-changelog: $changelog's latest section is for version ${BASH_REMATCH[1]}, the release is $version" >&2
    exit 1
fi
