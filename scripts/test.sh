#!/usr/bin/env bash
# Checks Mavle's sources, then builds and tests it with two compilers:
#
#   1. the format check (scripts/format-check.sh): every source and header
#      as .clang-format lays it out;
#   2. clang-tidy (scripts/tidy.sh) over the project's own sources, with the
#      compile commands of build/;
#   3. GCC: builds into build/ (RelWithDebInfo) and runs every test;
#   4. Clang: builds into build-asan/ with AddressSanitizer, LeakSanitizer and
#      UndefinedBehaviorSanitizer (MAVLE_SANITIZE) and runs every test once
#      more, where any memory error, leak or undefined behaviour fails the
#      test it happens in;
#   5. the run record's reader fuzzed for 60 seconds with libFuzzer, in that
#      build (tests/fuzz/README.md): a crash, a leak or undefined behaviour
#      fails the command and leaves the input in build-asan/fuzz-*.
#
# Both builds treat every compiler warning as an error
# (MAVLE_WARNINGS_AS_ERRORS).
#
#   scripts/test.sh [CTEST ARGS...]
#
# Missing Debian packages are installed first. Without a display the tests
# run inside a private virtual X session with a window manager
# (scripts/xsession.sh), so that the tests that open windows see them
# maximized as on a desktop. Extra arguments go to ctest in both passes
# (e.g. -R Crane). Exits non-zero if a check, a build or a test fails; each
# step runs even when one before it failed.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
# The default limit for a test that sets none of its own.
test_timeout=600

scripts/install-deps.sh build run test

status=0

# The checks of the sources come first: they take seconds (the format) and
# minutes (clang-tidy), where the two passes take many.
echo "== format check"
scripts/format-check.sh || status=$?

# configure DIR COMPILER [CMAKE ARGS...]: configures DIR to build with
# COMPILER (g++ or clang++) and the tests. A folder made with another
# compiler is configured afresh: CMake would start it over by itself, but
# drop the other options given on the way.
configure() {
    local dir="$1" compiler="$2" cached
    shift 2
    local fresh=()
    cached="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null)"
    if [[ -n "$cached" && "$(realpath -m "$cached")" != "$(realpath -m "$(command -v "$compiler")")" ]]; then
        fresh=(--fresh)
    fi
    if [[ -n "$cached" && ${#fresh[@]} -eq 0 ]]; then
        # The same compiler under another name (c++ for g++): kept as it is.
        cmake -S . -B "$dir" -DMAVLE_BUILD_TESTS=ON "$@"
    else
        cmake "${fresh[@]}" -S . -B "$dir" -DCMAKE_CXX_COMPILER="$compiler" -DMAVLE_BUILD_TESTS=ON "$@"
    fi
}

# The first pass's build, with GCC. "autogen" runs moc alone, for clang-tidy.
gcc_build=(build g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVLE_WARNINGS_AS_ERRORS=ON -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON)

# clang-tidy reads build/'s compile commands and needs moc's output, which
# the tests include: the configure step and the "autogen" target make both
# without compiling anything.
echo "== clang-tidy"
if configure "${gcc_build[@]}" >/dev/null && cmake --build build --target autogen >/dev/null; then
    scripts/tidy.sh build || status=$?
else
    echo "== clang-tidy: could not configure build/ for it" >&2
    status=1
fi

# build_and_test DIR COMPILER [CMAKE ARGS...]: configures and builds into
# DIR, then runs all its tests.
build_and_test() {
    local dir="$1"
    echo "== configure and build: $dir"
    # Each step checks its own result: called as "build_and_test ... ||",
    # the function runs without set -e.
    configure "$@" || return
    cmake --build "$dir" --parallel "$jobs" || return
    echo "== test: $dir"
    local ctest=(ctest --test-dir "$dir" --output-on-failure -j2 --timeout "$test_timeout" "${ctest_args[@]}")
    if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
        "${ctest[@]}"
    else
        scripts/xsession.sh "${ctest[@]}"
    fi
}

# A test that cannot get its OpenGL context, an active window or a window
# manager fails here instead of skipping: CTest would count the skip as a
# pass. Set MAVLE_TEST_NO_SKIP=0 to let such tests skip, as they do when run
# on their own.
export MAVLE_TEST_NO_SKIP="${MAVLE_TEST_NO_SKIP:-1}"

ctest_args=("$@")
build_and_test "${gcc_build[@]}" || status=$?

# The sanitizer pass, built with Clang, at -O1 and without the benchmarks to
# keep its build and its run short. A sanitizer report ends the process with
# a non-zero exit code (LeakSanitizer's at exit; any undefined behaviour at
# once, as the build sets -fno-sanitize-recover), which fails the test; the
# program tests check the program's exit code and output. Only leaks inside
# system libraries are suppressed, by library name, in
# tests/sanitizer/lsan.supp.
#
# intercept_tls_get_addr=0: the sanitizer runtimes of GCC 12 and Clang 14
# take a thread-local block that glibc allocates for a library loaded at run
# time, when it starts 16 bytes into a page, for one with the header of
# glibc 2.19 and older, and read a range to scan out of the allocator's own
# bytes before it; LeakSanitizer's tracer then crashes at exit ("Tracer
# caught signal 11"), and any leak goes unreported. Without the interception
# those blocks are still scanned, as heap blocks that the thread's own data
# points to (docs/RELIABILITY.md).
sanitizer_pass() {
    export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    build_and_test build-asan clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DMAVLE_SANITIZE=ON \
        -DMAVLE_BUILD_BENCHMARKS=OFF -DMAVLE_WARNINGS_AS_ERRORS=ON
}
(sanitizer_pass) || status=$?

# The fuzzer starts from a copy of the seeds, so that what it adds to its
# corpus stays out of the sources; the inputs it finds failing are to be
# kept in tests/fuzz/found/, which RunRecordTest reads in both passes.
fuzz_pass() {
    export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    echo "== fuzz: the record reader, 60 s"
    cmake --build build-asan --target RecordReaderFuzzer --parallel "$jobs" || return
    local corpus
    corpus="$(mktemp -d)"
    cp tests/fuzz/seeds/* "$corpus/"
    local code=0
    build-asan/tests/RecordReaderFuzzer -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$(pwd)/build-asan/fuzz-" "$corpus" || code=$?
    rm -rf "$corpus"
    if [[ $code -ne 0 ]]; then
        echo "== fuzz: FAILED; copy the input named above into tests/fuzz/found/" >&2
        return "$code"
    fi
}
(fuzz_pass) || status=$?

if [[ $status -ne 0 ]]; then
    echo "== test: FAILED (exit code $status)" >&2
fi
exit "$status"
