#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over Mavle's own sources
# (app, devices, sound, scene, render, shapes, machines, world, the tests and, where the
# build compiles them, the benchmarks) and the headers they include; Qt's
# and the system's headers, moc's output and other generated sources are
# not checked. Every finding is an error (WarningsAsErrors).
#
#   scripts/tidy.sh [BUILD-DIR]
#
# BUILD-DIR (default build/) must be configured, with its compile commands
# (compile_commands.json) and moc's output, which the tests include: CMake's
# "autogen" target, with -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON, makes it without
# building anything else. Prints the findings of each source that has any
# and exits with 1 if there were any, 2 if it could not run.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
database="$build/compile_commands.json"
if [[ ! -f "$database" ]]; then
    echo "tidy: no $database; configure $build with CMake first" >&2
    exit 2
fi
if ! command -v clang-tidy >/dev/null 2>&1; then
    echo "tidy: 'clang-tidy' is missing; run scripts/install-deps.sh test" >&2
    exit 2
fi

# The project's own sources that this build compiles: a source outside the
# compile commands (the benchmarks in a build without them) would be checked
# with guessed flags.
sources=()
while IFS= read -r file; do
    if grep -qF "\"file\": \"$PWD/$file\"" "$database"; then
        sources+=("$file")
    fi
done < <(git ls-files -- 'app/*.cpp' 'devices/*.cpp' 'sound/*.cpp' 'scene/*.cpp' 'render/*.cpp' 'shapes/*.cpp' 'machines/*.cpp' \
    'world/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
if [[ ${#sources[@]} -eq 0 ]]; then
    echo "tidy: none of the sources is in $database" >&2
    exit 2
fi

echo "tidy: ${#sources[@]} sources, $(nproc) at a time"
# One clang-tidy per source, the output of each printed in one piece, and
# only where it found something.
export build
printf '%s\0' "${sources[@]}" |
    xargs -0 -P "$(nproc)" -n 1 bash -c '
        if ! out="$(clang-tidy -p "$build" --quiet "$1" 2>&1)"; then
            printf "== %s\n%s\n" "$1" "$out" | grep -v "warnings\? generated\.$"
            exit 1
        fi' tidy-one && status=0 || status=$?
if [[ $status -ne 0 ]]; then
    echo "tidy: FAILED: clang-tidy reported findings (above)" >&2
    exit 1
fi
echo "tidy: no findings"
