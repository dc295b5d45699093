#!/usr/bin/env bash
# clang-tidy (with the checks of .clang-tidy) and cppcheck over our code, the plug-in, hostsim and
# the scenario host, and clang-format (.clang-format) over every C++ file.
# Usage: scripts/static-checks.sh BUILD_DIR   (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sources=(layers/*.cpp plugin/*.cpp hostsim/*.cpp standin/*.cpp)

echo "clang-tidy: ${#sources[@]} files"
run-clang-tidy -p "$build" -quiet -j 2 "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
    grep -E 'warning:|error:' -A3 "$build/clang-tidy.log" | grep -v '^--$' | head -n 80
    echo "clang-tidy found problems (all of them: $build/clang-tidy.log)" >&2
    exit 1
}

echo "cppcheck: ${#sources[@]} files"
cppcheck --std=c++17 --language=c++ -I . -I /usr/include/tcl8.6 \
    --enable=warning,performance,portability --inline-suppr --suppress=missingIncludeSystem \
    --error-exitcode=1 --quiet -j 2 "${sources[@]}"
echo "clang-format: every C++ file in the repository"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "static checks: clean"
