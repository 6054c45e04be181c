#!/usr/bin/env bash
# Builds Mavle into build/ and starts it.
#
#   scripts/run.sh [PROGRAM ARGS...]
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) the program simply runs.
# Without one it runs for a few seconds in a private virtual X session, a
# screenshot of it is saved to build/mavle-screenshot.png, and it is ended.
#
# Environment: MAVLE_SCREENSHOT_DELAY seconds to let it run before the
# screenshot (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
binary="$build_dir/mavle"
screenshot="$build_dir/mavle-screenshot.png"
source scripts/lib/session.sh

# Inside the virtual session: start the program, wait for its window,
# let it draw, take the picture, end it.
if in_xsession; then
    delay="${MAVLE_SCREENSHOT_DELAY:-5}"
    "$binary" "$@" &
    pid=$!
    trap 'kill -TERM "$pid" 2>/dev/null || true' EXIT
    found=0
    wait_for_program_window "$pid" 60 >/dev/null || found=$?
    if ((found == 1)); then
        wait "$pid" && status=0 || status=$?
        echo "run: Mavle ended by itself (exit code $status) before showing its window" >&2
        exit 1
    elif ((found != 0)); then
        echo "run: no Mavle window appeared within 60 s" >&2
        exit 1
    fi
    sleep "$delay"
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && status=0 || status=$?
        echo "run: Mavle ended by itself (exit code $status) before the screenshot" >&2
        exit 1
    fi
    import -window root "$screenshot"
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    trap - EXIT
    echo "run: Mavle ran for $delay s without a display; screenshot saved to $(pwd)/$screenshot"
    exit 0
fi

scripts/install-deps.sh build run
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --target mavle --parallel "$(nproc)"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$binary" "$@"
fi

echo "run: no display; running Mavle in a virtual X session"
rerun_in_xsession scripts/run.sh "$@"
