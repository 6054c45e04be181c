#!/usr/bin/env bash
# The yard's sound, as the real program plays it with real keys, written by
# SDL's disk audio driver into a file instead of a sound card: 48000 stereo
# frames of 16 bits a second, in real time. The file's length tells where the
# output stands; with MAVLE_SOUND_LOG=1 the program says at which frame of the
# output it posted each short sound.
#
#   tests/program/sound_test.sh PATH-TO-MAVLE PATH-TO-MEASURESOUND
#
# The car is carried into the compactor as the route test carries it, heard
# from the start camera at the full volume: from the first key to the
# compactor back at rest the route plays at -23 LUFS within 2 LU, with a
# true peak of at most -1 dBTP (MeasureSound, with libebur128); the crush
# must be heard within two buffers of the frame that started it, and from
# the compactor's side, the camera's right. Then M and P must each give
# silence, the engine must be louder while W is held than while the crane
# stands, and the crane's motors are heard from its side of the camera, on
# the left and, with the camera turned half round, on the right.
#
# With MAVLE_ROUTE_SOUND=FILE the route's sound is kept in FILE, as the
# disk driver wrote it (scripts/route-sound.sh draws it).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
PT_MEASURE="${2:-}"
[[ -x "$PT_MEASURE" ]] || fail "the sound measure '$PT_MEASURE' is not an executable file"
for tool in wmctrl od; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing; run scripts/install-deps.sh"
done

readonly frame_bytes=4
readonly buffer_frames=1024
sound_file="$PT_DIR/sound.raw"
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$sound_file"
export MAVLE_SOUND_LOG=1
PT_ALLOWED_OUTPUT+=('^Sound: (clank|thud|crush) posted at frame [0-9]+$')

# How many frames the output has written so far.
written_frames() {
    local bytes
    bytes="$(stat -c %s "$sound_file" 2>/dev/null || echo 0)"
    echo $((bytes / frame_bytes))
}

# frames_between FROM TO: the samples of those frames, "left right" a line.
frames_between() {
    od -An -v -td2 -w4 -j $(($1 * frame_bytes)) -N $((($2 - $1) * frame_bytes)) "$sound_file"
}

# loudness FROM TO: the root mean square of both channels, in steps of the
# 16-bit scale, and the largest sample: "RMS PEAK".
loudness() {
    frames_between "$1" "$2" | awk '
        NF == 2 {
            n += 2; sum += $1 * $1 + $2 * $2
            for (i = 1; i <= 2; i++) { a = $i < 0 ? -$i : $i; if (a > peak) peak = a }
        }
        END { printf "%d %d\n", n ? sqrt(sum / n) : 0, peak }'
}

# levels FROM TO: for each buffer from FROM on, the root mean square of both
# channels: "BUFFER LEVEL" a line.
levels() {
    frames_between "$1" "$2" | awk -v size="$buffer_frames" '
        NF == 2 {
            sum += $1 * $1 + $2 * $2; n++
            if (n % size == 0) { printf "%d %d\n", n / size - 1, sqrt(sum / (2 * size)); sum = 0 }
        }'
}

# measure FROM TO: MeasureSound's figures over those frames, into the
# variables loudness, true_peak, loudest_moment, left and right (dB).
measure() {
    local line
    line="$("$PT_MEASURE" "$sound_file" "$1" "$2")" || fail "MeasureSound failed over frames $1 to $2"
    eval "$(tr ' ' '\n' <<<"$line" | grep -E '^[a-z_]+=-?[0-9.]+$|^[a-z_]+=-?inf$')"
    pt_log "frames $1 to $2: $line"
}

# louder RIGHT-DB LEFT-DB BY: true if the first is louder than the second by
# at least BY dB.
louder() {
    awk -v a="$1" -v b="$2" -v by="$3" 'BEGIN { exit !(a - b >= by) }'
}

# wait_for_frames COUNT: until the output has written COUNT more frames.
wait_for_frames() {
    local until=$(($(written_frames) + $1)) deadline=$((SECONDS + 30))
    while (($(written_frames) < until)); do
        ((SECONDS < deadline)) || fail "the sound file stopped growing at $(written_frames) frames"
        sleep 0.1
    done
}

# The frame of the output at which the program posted a short sound, or
# nothing yet.
posted_at() {
    sed -nE "s/^Sound: $1 posted at frame ([0-9]+)$/\1/p" "$PT_DIR/program.log" | head -n 1
}

# The car into the compactor, as the route test drives it, in a window small
# enough that frames stay short; false if the keys' timing missed the car.
carry_the_car() {
    start_program --no-guide --no-shadows --no-antialiasing
    restore_to_size 640 400
    activate_window
    wait_for_steady_picture started 60
    route_from="$(written_frames)"
    hook_the_car
    hold_key e 1.0
    hold_key e 2.08
    sleep 1
    [[ -n "$(posted_at thud)" ]]
}

attempt=1
until carry_the_car; do
    ((attempt < 3)) || fail "the car did not reach the compactor in $attempt runs: $(grep -c . "$PT_DIR/program.log") lines of output"
    pt_log "the car missed the compactor; again"
    close_and_expect_clean_exit 20 "missed-$attempt"
    rm -f "$sound_file"
    attempt=$((attempt + 1))
done
[[ -n "$(posted_at clank)" ]] ||
    fail "the clank of the pick-up was not posted: $(grep '^Sound:' "$PT_DIR/program.log" | tr '\n' ' ')"

# The crush and the thud start in the frame that sets the car down: the
# level rises to twice the highest of the buffers before it, while the
# slewing motor and the engine ran, in one of the first two buffers from the
# frame that frame was posted at.
crush="$(posted_at thud)"
wait_for_frames $((4 * buffer_frames))
before=$((crush - 16 * buffer_frames))
((before >= 0)) || before=0
baseline="$(levels "$before" "$crush" | awk '$2 > m { m = $2 } END { print m + 0 }')"
heard_in="$(levels "$crush" $((crush + 8 * buffer_frames)) |
    awk -v base="$baseline" '$2 > 2 * base + 30 { print $1; exit }')"
pt_log "set down and crush started at frame $crush; level before it at most $baseline; heard in buffer ${heard_in:-none} after it"
[[ -n "$heard_in" ]] || fail "no crush in the 8 buffers after frame $crush: $(levels "$crush" $((crush + 8 * buffer_frames)) | tr '\n' ' ')"
((heard_in <= 1)) || fail "the crush was heard only in buffer $heard_in after the frame that started it, 0 or 1 expected"

# The compactor's cycle: 2.7 s closing, 2.7 s opening.
route_to=$((crush + 56 * 48000 / 10))
wait_for_frames $((route_to - $(written_frames) + buffer_frames))
measure "$route_from" "$route_to"
awk -v l="$loudness" 'BEGIN { exit !(l >= -25 && l <= -21) }' ||
    fail "the route played at $loudness LUFS, -23 within 2 LU expected"
awk -v p="$true_peak" 'BEGIN { exit !(p <= -1) }' || fail "the route's true peak is $true_peak dBTP, at most -1 expected"
if [[ -n "${MAVLE_ROUTE_SOUND:-}" ]]; then
    tail -c +$((route_from * frame_bytes + 1)) "$sound_file" | head -c $(((route_to - route_from) * frame_bytes)) >"$MAVLE_ROUTE_SOUND"
    pt_log "the route's sound kept in $MAVLE_ROUTE_SOUND"
fi

# From the overview the compactor lies ahead and to the right, at a quarter
# of the way from straight ahead to the side: the right channel takes
# tan(1.25 × 45°), 3.5 dB more than the left.
measure "$crush" $((crush + 27 * 48000 / 10))
louder "$right" "$left" 2 || fail "the crush was heard at $left dB on the left and $right dB on the right, the right louder by 2 dB expected"

# silence_after KEY WHAT: tapping KEY silences everything within two buffers;
# tapping it again brings the sound back.
silence_after() {
    local key="$1" what="$2" from level
    activate_window
    xdotool key "$key" || fail "xdotool could not tap $key"
    sleep 0.3
    wait_for_frames $((2 * buffer_frames))
    from="$(written_frames)"
    wait_for_frames $((48000 / 2))
    read -r level peak < <(loudness "$from" "$(written_frames)")
    pt_log "$what: loudness $level, peak $peak"
    ((peak == 0)) || fail "$what: the sound went on (loudness $level, peak $peak), silence expected"
    xdotool key "$key" || fail "xdotool could not tap $key"
    sleep 0.3
    wait_for_frames $((2 * buffer_frames))
    from="$(written_frames)"
    wait_for_frames $((48000 / 2))
    read -r level peak < <(loudness "$from" "$(written_frames)")
    pt_log "$what again: loudness $level, peak $peak"
    ((level > 0)) || fail "$what again: still silent"
}
silence_after m "muted"
silence_after p "paused"

# The engine: a new yard, standing, then driving for a second and a half.
activate_window
xdotool key ctrl+n || fail "xdotool could not tap Ctrl+N"
sleep 1
from="$(written_frames)"
wait_for_frames 48000
read -r standing _ < <(loudness "$from" "$(written_frames)")
xdotool keydown w
sleep 0.3
from="$(written_frames)"
wait_for_frames 48000
read -r driving _ < <(loudness "$from" "$(written_frames)")
xdotool keyup w
pt_log "engine standing: $standing, driving: $driving"
((driving * 10 >= standing * 15)) ||
    fail "the engine was not louder while W was held: $driving against $standing standing, half as loud again expected"

# motors_side WHAT: slews the crane for a second and a half with Q and
# measures the second after the first half second.
motors_side() {
    local from
    activate_window
    xdotool keydown q
    sleep 0.5
    from="$(written_frames)"
    wait_for_frames 48000
    xdotool keyup q
    measure "$from" $((from + 48000))
    pt_log "$1: the crane's motors at $left dB on the left, $right dB on the right"
}
# W for 2.5 s more takes the crane some 10 ahead, where the overview sees it
# a quarter of the way to the left: the left channel 3 dB above the right.
hold_key w 2.5
motors_side "the crane on the left"
louder "$left" "$right" 1.5 || fail "with the crane on the camera's left, its motors were heard at $left dB on the left and $right dB on the right"
# The overview turned half round its target (60 degrees a second) puts the
# crane on the right.
hold_key Left 3
motors_side "the crane on the right"
louder "$right" "$left" 1.5 || fail "with the crane on the camera's right, its motors were heard at $left dB on the left and $right dB on the right"

close_and_expect_clean_exit 20
pt_log "passed"
