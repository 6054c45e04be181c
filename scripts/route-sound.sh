#!/usr/bin/env bash
# Draws the spectrogram of the car's route as the program plays it, into
# docs/route-sound.png: the program test of the sound drives the route
# with real keys from the start camera, SDL's disk driver writes what the
# program plays, and sox draws it, from 0 to 8 kHz over the route's
# seconds, left and right mixed to one.
#
#   scripts/route-sound.sh [BUILD-DIR]
#
# BUILD-DIR (default build/) must hold the program and the tests' MeasureSound.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
for tool in sox; do
    command -v "$tool" >/dev/null 2>&1 || { echo "route-sound: '$tool' is missing; run scripts/install-deps.sh test" >&2; exit 2; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/mavle-route-sound.XXXXXX")"
trap 'rm -rf "$work"' EXIT

MAVLE_ROUTE_SOUND="$work/route.raw" bash tests/program/sound_test.sh "$build/mavle" "$build/tests/MeasureSound"
seconds="$(($(stat -c %s "$work/route.raw") / 4 / 48000))"
sox -t raw -r 48000 -e signed-integer -b 16 -c 2 -L "$work/route.raw" -n remix - rate 16k \
    spectrogram -x $((seconds * 80)) -y 513 -z 90 \
    -t "Mavle: the car's route from the start camera" \
    -c "drive, jib, slew, boom, clank, slew, thud and crush, plates" \
    -o docs/route-sound.png
echo "route-sound: docs/route-sound.png, $seconds s of the route"
