#!/usr/bin/env bash
# A second start with nothing changed builds nothing: configures and builds a
# private release tree of the real CMakeLists the way ./play does, then does it
# again and counts the steps the second build runs (none may run). The tree is
# kept, so a later run only brings it up to date.
# Usage: noop_rebuild.sh <source dir> <tree> [cmake options...]
set -euo pipefail

source_dir="${1:?usage: noop_rebuild.sh <source dir> <tree> [cmake options...]}"
tree="${2:?usage: noop_rebuild.sh <source dir> <tree> [cmake options...]}"
shift 2
jobs="${TK_REBUILD_JOBS:-4}"

configure() {
    cmake -S "$source_dir" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTK_TESTS=OFF "$@" >"$tree.configure.log" 2>&1 ||
        { cat "$tree.configure.log" >&2; exit 1; }
}

# Ninja prints one "[done/total] description" line per step it runs; with
# globbed sources it also re-checks the folders first, which runs no build
# step (a changed folder would show as "Re-running CMake...").
count_steps() {
    grep -E '^\[[0-9]+/[0-9]+\] ' "$1" | grep -vc 'Re-checking globbed directories' || true
}

mkdir -p "$tree"
configure "$@"
cmake --build "$tree" -j "$jobs" >"$tree.first.log" 2>&1 || { cat "$tree.first.log" >&2; exit 1; }
for built in run/tavrikestrune run/TavriKestrune.bin run/layouts/level01.dat; do
    if [ ! -e "$tree/$built" ]; then
        echo "noop_rebuild: the build made no $built" >&2
        exit 1
    fi
done

# What ./play does on its next start: configure again, build again.
configure "$@"
cmake --build "$tree" -j "$jobs" -- -d explain >"$tree.second.log" 2>&1 || { cat "$tree.second.log" >&2; exit 1; }
steps=$(count_steps "$tree.second.log")
if [ "$steps" -ne 0 ]; then
    echo "noop_rebuild: the second build of an unchanged tree ran $steps steps:" >&2
    cat "$tree.second.log" >&2
    exit 1
fi

# The count sees work where there is some: a missing copy of one layout is
# made again, by the one copying step and nothing else.
rm "$tree/run/layouts/level01.dat"
cmake --build "$tree" -j "$jobs" >"$tree.third.log" 2>&1 || { cat "$tree.third.log" >&2; exit 1; }
steps=$(count_steps "$tree.third.log")
if [ "$steps" -ne 1 ] || [ ! -e "$tree/run/layouts/level01.dat" ]; then
    echo "noop_rebuild: a missing layout took $steps steps to copy again (1 expected):" >&2
    cat "$tree.third.log" >&2
    exit 1
fi
echo "noop_rebuild: the second build ran no step"
