#!/usr/bin/env bash
# Checks that every C++ source and header of Mavle is formatted as
# .clang-format says, and changes nothing: it prints what clang-format would
# change and exits with 1 if anything differs (2 if it could not run).
#
#   scripts/format-check.sh
#
# To take clang-format's layout for a file: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
    echo "format-check: 'clang-format' is missing; run scripts/install-deps.sh test" >&2
    exit 2
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ ${#files[@]} -eq 0 ]]; then
    echo "format-check: no sources found" >&2
    exit 2
fi

if clang-format --dry-run --Werror "${files[@]}"; then
    echo "format-check: ${#files[@]} files as .clang-format lays them out"
else
    echo "format-check: FAILED: the lines above differ from .clang-format's layout" >&2
    exit 1
fi
