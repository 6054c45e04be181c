#!/usr/bin/env bash
# The program never draws more frames a second than the screen can show,
# while the crane slews: under X11 on the virtual X server, which has no
# vertical sync and whose screen tells no refresh rate, at most 60 (Qt takes
# 60 Hz for a screen that tells none); under Weston at most its output's
# 60 Hz. The frames are counted by the program's frame rate log
# (MAVLE_FRAME_RATE=1), which prints each second's frames and the refresh
# rate that paces them. The window is small, so that a frame takes far less
# than a refresh even with software GL: a loop that asked for frames faster
# would get them. The bound leaves a tenth for the counting.
#
#   tests/program/frame_rate_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

source "$(dirname "${BASH_SOURCE[0]}")/weston.sh"
weston_test_begin

export MAVLE_FRAME_RATE=1
PT_ALLOWED_OUTPUT+=('^frame rate: [0-9]+ frames in [0-9]+ ms, refresh rate [0-9]+ Hz$')

# How long Q is held: the crane's upper part slews all the while.
hold_seconds=3.5
# A window of the log's lines: small enough for every frame to fit.
view_w=480
view_h=360

# The screen's refresh rate in Hz as the X server tells it, 60 where it
# tells none (0, or no xrandr).
x11_refresh_rate() {
    local rate
    rate="$(xrandr 2>/dev/null | awk '/\*/ { for (i = 2; i <= NF; i++) if ($i ~ /\*/) { sub(/[*+]+/, "", $i); print $i; exit } }')"
    awk -v r="${rate:-0}" 'BEGIN { printf "%d\n", (r + 0 > 0) ? r + 0.5 : 60 }'
}

# frame_rate_lines: how many lines the frame rate log has printed so far.
frame_rate_lines() {
    grep -c '^frame rate: ' "$PT_DIR/program.log"
}

# check_frame_rate WHERE FIRST RATE: the log's lines after line FIRST (of
# its frame rate lines) leave out the first, which may have begun before
# the crane moved; the others must hold frames for at least 1.5 s, at no
# more than RATE and a tenth a second, and each tell RATE as the refresh
# rate.
check_frame_rate() {
    local where="$1" first="$2" rate="$3" summary frames ms told
    summary="$(grep '^frame rate: ' "$PT_DIR/program.log" | tail -n +"$((first + 2))" |
        awk '{ frames += $3; ms += $6; if ($10 != told && told != "") mixed = 1; told = $10 }
            END { printf "%d %d %s\n", frames, ms, mixed ? "mixed" : told }')"
    read -r frames ms told <<<"$summary"
    pt_log "$where: $frames frames in $ms ms while the crane slewed, refresh rate told $told Hz" \
        "($(awk -v f="$frames" -v m="$ms" 'BEGIN { if (m > 0) printf "%.1f", f * 1000 / m }') a second)"
    ((ms >= 1500)) || fail "$where: the frame rate log covers only $ms ms of the $hold_seconds s the crane slewed"
    [[ "$told" == "$rate" ]] || fail "$where: the frames are paced by a refresh rate of $told Hz, the screen's is $rate Hz"
    ((frames * 1000 * 10 <= ms * rate * 11)) ||
        fail "$where: $frames frames in $ms ms, more than the screen's $rate Hz allows (a tenth more at most)"
}

# X11: the window un-maximized to a small size, the key held.
x11_rate="$(x11_refresh_rate)"
pt_log "X11: the screen's refresh rate is $x11_rate Hz"
start_program
restore_to_size "$view_w" "$view_h"
sleep 1
first="$(frame_rate_lines)"
activate_window
xdotool keydown q sleep "$hold_seconds" keyup q || fail "xdotool could not hold q"
check_frame_rate X11 "$first" "$x11_rate"
close_and_expect_clean_exit 20 x11-output

# Weston, with an output as small as the X11 window: the program's window
# is maximized in it.
start_weston "$view_w" "$view_h"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$WESTON_DIR" QT_QPA_PLATFORM=wayland \
    "$PT_BINARY" >"$PT_DIR/program.log" 2>&1 </dev/null &
PT_PID=$!
pt_log "started $PT_BINARY on Wayland (pid $PT_PID)"
weston_steady_picture start-wayland 120
first="$(frame_rate_lines)"
weston_keys keydown q sleep "$hold_seconds" keyup q
check_frame_rate Wayland "$first" 60
weston_keys key ctrl+q
expect_clean_exit 20 "Ctrl+Q on Wayland" wayland-output

pt_log "passed"
