#!/usr/bin/env bash
# How many GL buffers the program uploads at start: the program runs under
# apitrace for a few seconds, maximized in a private X session as it starts
# (fresh settings, no sound), and the trace's buffer calls are counted up to
# the first swap and over the whole run.
#
#   bench/start_buffers.sh [PROGRAM]
#
# PROGRAM defaults to build/mavle. Prints the counts, and each buffer's size
# and use up to the first swap.
set -euo pipefail
cd "$(dirname "$0")/.."

program="$(realpath "${1:-build/mavle}")"
for tool in apitrace xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "start_buffers: '$tool' is missing; run scripts/install-deps.sh test bench" >&2; exit 127; }
done
if [[ -z "${DISPLAY:-}" ]]; then
    exec scripts/xsession.sh bash "$0" "$program"
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/mavle-start-buffers.XXXXXX")"
trap 'rm -rf "$work"' EXIT

XDG_CONFIG_HOME="$work/config" apitrace trace -o "$work/start.trace" "$program" --no-sound >"$work/run.log" 2>&1 &
traced=$!
sleep 4
# Ctrl+Q, as a player quits; the trace is complete once the program ends.
xdotool search --sync --onlyvisible --class mavle windowactivate --sync key ctrl+q >/dev/null 2>&1 || kill "$traced"
wait "$traced" 2>/dev/null || true

apitrace dump --color=never "$work/start.trace" >"$work/calls.txt" 2>/dev/null
first_swap="$(grep -n -m1 'SwapBuffers' "$work/calls.txt" | cut -d: -f1)"
head -n "${first_swap:-0}" "$work/calls.txt" >"$work/start.txt"
echo "buffers made before the first swap: $(grep -c 'glGenBuffers\|glCreateBuffers' "$work/start.txt" || true)"
echo "buffers filled before the first swap: $(grep -c 'glBufferData' "$work/start.txt" || true)"
echo "buffers made in the whole run: $(grep -c 'glGenBuffers\|glCreateBuffers' "$work/calls.txt" || true)"
echo "uploads before the first swap:"
grep -o 'glBufferData(target = [A-Z_]*, size = [0-9]*, data = [a-zA-Z]*[^,]*, usage = [A-Z_]*' "$work/start.txt" |
    sed 's/glBufferData(target = /  /; s/, data = blob([0-9]*)//; s/, data = NULL/ (left empty)/; s/, usage = / /'
