#!/usr/bin/env bash
# A run recorded with real keys in the real program and played again: the
# replay takes the yard through the same world matrices at every frame (a
# hash per frame, which MAVLE_FRAME_HASH=1 prints) and ends on the same
# picture, while the crane's keys held during it do nothing. Bad records and
# a record that cannot be written are refused before any window, with one
# line that names the file and exit code 2.
#
# Last, the car's route as the in-process tests drive it frame by frame,
# written as a record by the offscreen renderer: the program replays it to
# exactly the stage that the renderer draws, the car squeezed between the
# plates at rest, with no key held for a measured time.
#
#   tests/program/replay_test.sh PATH-TO-MAVLE PATH-TO-YARDRENDER
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
for tool in wmctrl; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing; run scripts/install-deps.sh"
done
export MAVLE_FRAME_HASH=1
PT_ALLOWED_OUTPUT+=('^frame hash: [0-9a-f]{16}$')
record="$PT_DIR/run.mavlerun"
PT_RENDER="${2:-}"
[[ -x "$PT_RENDER" ]] || fail "the offscreen renderer '$PT_RENDER' is not an executable file"

# --- Before any window: what --replay and --record refuse.
bad="$PT_DIR/bad"
mkdir -p "$bad/folder"
: >"$bad/empty.mavlerun"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$bad/picture.mavlerun"
printf 'MAVLERUN\x09\x00\x01\x21\x00\x00' >"$bad/newer.mavlerun"
# A header and one frame of 0 ms.
printf 'MAVLERUN\x01\x00\x01\x21\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$bad/zero.mavlerun"
expect_refusal() {
    local reason="$1" output code
    shift
    output="$(timeout 30 "$PT_BINARY" "$@" 2>&1)"
    code=$?
    [[ $code -eq 2 ]] || fail "'$*' ended with exit code $code, not 2: $output"
    [[ "$(wc -l <<<"$output")" -eq 1 ]] || fail "'$*' printed more than one line: $output"
    grep -qF -- "$reason" <<<"$output" || fail "'$*' did not say '$reason': $output"
}
expect_refusal "$bad/missing.mavlerun: No such file or directory" --replay "$bad/missing.mavlerun"
expect_refusal "$bad/empty.mavlerun: the file is empty" --replay "$bad/empty.mavlerun"
expect_refusal "$bad/picture.mavlerun: not a Mavle run record" --replay "$bad/picture.mavlerun"
expect_refusal "$bad/folder: a folder, not a record" --replay "$bad/folder"
expect_refusal "$bad/newer.mavlerun: written in record format 9, newer than this program's 1" --replay "$bad/newer.mavlerun"
expect_refusal "$bad/zero.mavlerun: frame 1: a frame time of 0 ms" --replay "$bad/zero.mavlerun"
expect_refusal "Cannot record to '$bad/none/run.mavlerun': " --record "$bad/none/run.mavlerun"
expect_refusal "Cannot record to '$bad/folder': it is no file." --record "$bad/folder"
expect_refusal "No best round of a yard of 3 cars is kept yet" --replay-best 3
expect_refusal "--replay-best takes a number of cars from 1 to 100." --replay-best 0
[[ ! -e "$bad/none" ]] || fail "a refused record left $bad/none behind"
# Without a display the program ends after its checks of the command line,
# before any window: a place that can be recorded to is left as it was.
output="$(DISPLAY= WAYLAND_DISPLAY= XDG_RUNTIME_DIR="$bad" timeout 30 "$PT_BINARY" --record "$bad/later.mavlerun" 2>&1)"
[[ ! -e "$bad/later.mavlerun" ]] || fail "the check of --record left $bad/later.mavlerun behind: $output"
pt_log "bad records and places that cannot be recorded to are refused in one line, with exit code 2"

# --- The run, recorded with real keys. It ends paused, so that the
# picture saved is the yard as its last frame left it.
start_program --record "$record" --no-shadows --no-antialiasing
restore_to_size 640 400
activate_window
wait_for_steady_picture start 60
hold_key w 0.8
hold_key t 0.6
hold_key e 1.2
hold_key f 0.4
xdotool key Left Left
hold_key d 0.5
activate_window
xdotool key p || fail "xdotool could not tap P"
sleep 1
xdotool key ctrl+s || fail "xdotool could not tap Ctrl+S"
wait_for_saved_picture Ctrl+S
mv "${saved[0]}" "$PT_DIR/recorded.png"
xdotool key ctrl+q || fail "xdotool could not tap Ctrl+Q"
expect_clean_exit 20 "Ctrl+Q" recorded-output
grep '^frame hash: ' "$PT_DIR/program.log" >"$PT_DIR/recorded.hashes"
frames="$(wc -l <"$PT_DIR/recorded.hashes")"
((frames > 100)) || fail "the recorded run printed only $frames frame hashes"
[[ -s "$record" ]] || fail "the run left no record at $record"
pt_log "recorded $frames frames into $(stat -c %s "$record") bytes"

# The same record cut off in the middle: one warning that it plays as far
# as it goes, before the display is looked for.
head -c 2000 "$record" >"$bad/cut.mavlerun"
output="$(DISPLAY= WAYLAND_DISPLAY= XDG_RUNTIME_DIR="$bad" timeout 30 "$PT_BINARY" --replay "$bad/cut.mavlerun" 2>&1)"
[[ "$(grep -c "$bad/cut.mavlerun: the record is cut off in frame [0-9]*; it plays as far as it goes." <<<"$output")" -eq 1 ]] ||
    fail "a cut-off record did not give one warning: $output"
[[ "$(grep -c . <<<"$output")" -eq 2 ]] || fail "a cut-off record without a display said more than the warning and why it ended: $output"

# --- The replay, with the crane's keys held meanwhile.
start_program --replay "$record" --no-shadows --no-antialiasing
restore_to_size 640 400
played="$(grep -c '^frame hash: ' "$PT_DIR/program.log")"
((played < frames - 100)) || fail "the replay had played $played of $frames frames before the keys could be held"
hold_key w 0.5
hold_key q 0.5
hold_key r 0.3
pt_log "the crane's keys held from frame $played of the replay on"
deadline=$((SECONDS + 120))
while :; do
    played="$(grep -c '^frame hash: ' "$PT_DIR/program.log")"
    ((played >= frames)) && break
    ((SECONDS < deadline)) || fail "the replay played $played of $frames frames within 120 s"
    sleep 0.5
done
# The yard stands once the record has played.
sleep 1.5
played="$(grep -c '^frame hash: ' "$PT_DIR/program.log")"
((played == frames)) || fail "the replay ran $played frames, the run $frames"
activate_window
xdotool key ctrl+s || fail "xdotool could not tap Ctrl+S"
wait_for_saved_picture Ctrl+S
mv "${saved[0]}" "$PT_DIR/replayed.png"
grep '^frame hash: ' "$PT_DIR/program.log" >"$PT_DIR/replayed.hashes"
if ! cmp -s "$PT_DIR/recorded.hashes" "$PT_DIR/replayed.hashes"; then
    first="$(cmp "$PT_DIR/recorded.hashes" "$PT_DIR/replayed.hashes" | head -n 1)"
    fail "the replay's world matrices differ from the run's: $first"
fi
pt_log "the replay's $frames frames have the run's world matrices, frame for frame"
# The key help's panel at the left says "Paused" in one and that the replay
# ended in the other; the yard right of it is compared pixel for pixel.
width="$(identify -format '%w' "$PT_DIR/recorded.png")"
height="$(identify -format '%h' "$PT_DIR/recorded.png")"
crop recorded "$((width - 300))x${height}+300+0" recorded-yard
crop replayed "$((width - 300))x${height}+300+0" replayed-yard
differing_pixels recorded-yard replayed-yard
((PT_DIFF == 0)) || fail "the replay's last picture differs from the run's in $PT_DIFF pixels"
pt_log "the replay ends on the run's last picture"
close_and_expect_clean_exit 20 replay-output

# --- The car's route, frame for frame from a record.
route="$PT_DIR/route.mavlerun"
timeout 120 "$PT_RENDER" 64 40 1 crushed program "$PT_DIR/route-small.png" "$route" >/dev/null 2>"$PT_DIR/render.log" ||
    fail "the offscreen renderer wrote no record of the route: $(head -c 300 "$PT_DIR/render.log")"
start_program --replay "$route" --no-guide --no-shadows --no-antialiasing
restore_to_size 640 400
# The replay has ended once no frame has run for 3 s.
deadline=$((SECONDS + 180))
last=-1
still=0
while ((still < 6)); do
    played="$(grep -c '^frame hash: ' "$PT_DIR/program.log")"
    if ((played == last)); then
        still=$((still + 1))
    else
        still=0
        last="$played"
    fi
    ((SECONDS < deadline)) || fail "the route's replay did not end within 180 s ($played frames)"
    sleep 0.5
done
activate_window
wait_for_steady_picture route-with-help 30
hide_help route-with-help route-end
view_part route-end route-end
render_reference route-reference 1 crushed program
for part in "$PT_CAR_NOW_RECT" "$PT_COMPACTOR_RECT"; do
    crop route-end "$part" route-end-part
    crop route-reference "$part" route-reference-part
    # The window's picture and the offscreen one may round an edge a pixel
    # apart; the timed route test allows ten times as much.
    differing_share route-reference-part route-end-part
    pt_log "in $part, $PT_DIFF pixels ($PT_SHARE/1000) differ from the offscreen picture"
    ((PT_SHARE <= 2)) || fail "in $part the replayed route differs from the offscreen picture in $PT_DIFF pixels"
done
pt_log "the route's replay ends with the car squeezed exactly where the offscreen renderer draws it ($played frames)"
close_and_expect_clean_exit 20 route-output
