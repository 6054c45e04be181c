#!/usr/bin/env bash
# Builds Mavle into build/ and runs every test with CTest.
#
#   scripts/test.sh [CTEST ARGS...]
#
# Missing Debian packages are installed first. Without a display the tests
# run inside a private virtual X session with a window manager
# (scripts/xsession.sh), so that the tests that open windows see them
# maximized as on a desktop. Extra arguments go to ctest (e.g. -R Crane).
# Exits non-zero if any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
# The default limit for a test that sets none of its own.
test_timeout=600

scripts/install-deps.sh build run test

# build_and_test DIR [CMAKE ARGS...]: configures and builds into DIR, then
# runs all its tests.
build_and_test() {
    local dir="$1"
    shift
    echo "== configure and build: $dir"
    cmake -S . -B "$dir" -DMAVLE_BUILD_TESTS=ON "$@"
    cmake --build "$dir" --parallel "$jobs"
    echo "== test: $dir"
    local ctest=(ctest --test-dir "$dir" --output-on-failure -j2 --timeout "$test_timeout" "${ctest_args[@]}")
    if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
        "${ctest[@]}"
    else
        scripts/xsession.sh "${ctest[@]}"
    fi
}

ctest_args=("$@")
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
