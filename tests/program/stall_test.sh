#!/usr/bin/env bash
# The yard keeps its own time, and no stall breaks the compactor: the car is
# carried into the compactor with real keys three times; once the program is
# left alone while the compactor works, once its window is minimized for
# 10 s right as the compactor starts, and once the whole process is stopped
# for 10 s there (as a suspended laptop or a busy machine would), so that
# its next frame covers all of it. Each time, once the hook is lifted out,
# the yard must look the same: the car squeezed to its end, not mirrored,
# pushed onto the pile beside the compactor, its plates back at rest. The runs share their settings, and so the
# best time: the first run keeps its own, the next one starts with a kept
# best that no run can beat and keeps it, the last with one that any run
# beats, and keeps its own again.
#
#   tests/program/stall_test.sh PATH-TO-MAVLE
#
# The keys are held for measured times along the route that the
# in-process tests drive frame by frame (W x 40, T x 52, E x 82, F x 28 at
# 1 degree or 0.05 a frame of 20 ms, then on to the compactor); the hook
# comes down onto the roof on a sweep of the boom that overshoots and
# reaches the compactor on a slew that passes over its middle, so a frame
# more or less here and there does not change where the car ends up. The
# window is made small, so that frames stay short on a loaded machine.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
command -v wmctrl >/dev/null 2>&1 || fail "'wmctrl' is missing; run scripts/install-deps.sh"

stall_seconds=10
# Where the compactor's plates and the pile beside them, with the squeezed
# car's block on it, are in the 640 x 400 window's overview picture (the
# camera and the compactor stand still): the arm, which stops a frame's step
# apart from run to run, stays out of it.
compactor_rect=130x120+390+180
# How many of its pixels may differ between two runs; the car set down there
# changes more than three times as many.
allowed_pixels=90
# How many may differ between a stalled run and the one left alone. The
# stopped run's frame of 10 s runs the compactor in steps of 0.1 s, whose
# stroke turns up to 0.075 past its end and rests up to 0.075 short of its
# start, where frames of 16 ms stay within 0.012; on a loaded machine the
# frames of any run can be as long, minimized or not (96 pixels measured).
# The car ends a little shorter and the plates a little further out, about
# a pixel's shift of every edge of the plates, the rods and the car (205 and
# 290 pixels in two stopped runs, 619 once on a machine loaded with builds).
# A car mirrored across the plates changes more than 2400.
allowed_between_runs=900

# compactor_part SHOT: the compactor's part of a screenshot, as SHOT-compactor.
compactor_part() {
    convert "$PT_DIR/$1.png" -crop "$compactor_rect" +repage "$PT_DIR/$1-compactor.png" ||
        fail "could not crop $compactor_rect out of $1.png"
}

# carry_to_the_compactor STALL: a fresh program, the car carried into the
# compactor, then while the compactor works: nothing (none), the window
# minimized (minimized) or the process stopped (stopped) for stall_seconds;
# then the hook lifted out. The picture is saved as STALL.png; false when the
# car never got into the compactor.
carry_to_the_compactor() {
    local stall="$1"
    start_program
    restore_to_size 640 400
    wait_for_steady_picture "$stall-start" 60
    [[ "$(identify -format '%wx%h' "$PT_DIR/$stall-start.png")" == 640x400 ]] ||
        fail "the screenshot is not 640x400"

    # To the car, then the slew of 154 degrees in all to the compactor,
    # where the car is set down.
    hook_the_car
    hold_key e 1.0
    hold_key e 2.08

    case "$stall" in
    none)
        sleep "$stall_seconds"
        ;;
    minimized)
        xdotool windowminimize --sync "$PT_WINDOW" || fail "xdotool could not minimize window $PT_WINDOW"
        pt_log "minimized for $stall_seconds s"
        sleep "$stall_seconds"
        wmctrl -i -a "$PT_WINDOW" || fail "wmctrl could not restore window $PT_WINDOW"
        ;;
    stopped)
        kill -STOP "$PT_PID" || fail "could not stop the program"
        pt_log "stopped for $stall_seconds s"
        sleep "$stall_seconds"
        kill -CONT "$PT_PID" || fail "could not let the program go on"
        ;;
    esac
    # The compactor's whole cycle takes 5.4 s, and pushing the block onto
    # the pile 2 s more; then the boom takes the hook up and away.
    sleep 9
    hold_key r 0.8
    wait_for_steady_picture "$stall" 30
    compactor_part "$stall-start"
    compactor_part "$stall"
    differing_pixels "$stall-start-compactor" "$stall-compactor"
    pt_log "$stall: in the compactor's part, $PT_DIFF pixels differ from the fresh yard"
    close_and_expect_clean_exit 20
    # Squeezed or not, a car's block on the pile changes this part of the
    # picture; an empty pile means the hook missed the car.
    ((PT_DIFF > 3 * allowed_pixels))
}

conf="$XDG_CONFIG_HOME/Mavle/Mavle.conf"

# kept_best_time: the best time in the settings; nothing if none is kept.
kept_best_time() {
    sed -n 's/^bestTime=//p' "$conf" 2>/dev/null
}

# keep_best_time SECONDS: puts that best time into the settings, as an
# earlier run would have kept it.
keep_best_time() {
    grep -q '^bestTime=' "$conf" 2>/dev/null || fail "no best time kept in the settings: $(cat "$conf" 2>&1)"
    sed -i "s/^bestTime=.*/bestTime=$1/" "$conf"
}

# is_round_time SECONDS: a time the route can take, from the first key to
# the car going into the compactor.
is_round_time() {
    awk -v t="$1" 'BEGIN { exit !(t ~ /^[0-9]+([.][0-9]+)?$/ && t > 2 && t < 120) }'
}

# A key held a frame too short on a loaded machine can make the hook miss
# the car; that run is driven again, up to three times.
for stall in none minimized stopped; do
    case "$stall" in
    none) [[ -z "$(kept_best_time)" ]] || fail "a best time was kept before any run: $(kept_best_time)" ;;
    minimized) keep_best_time 0.5 ;;
    stopped) keep_best_time 999 ;;
    esac
    for attempt in 1 2 3; do
        carry_to_the_compactor "$stall" && break
        ((attempt < 3)) || fail "$stall: the car never got into the compactor in three runs of the route"
        pt_log "$stall: the hook missed the car (run $attempt); driving the route again"
    done
    best="$(kept_best_time)"
    pt_log "$stall: best time kept after the run: $best"
    if [[ "$stall" == minimized ]]; then
        [[ "$best" == 0.5 ]] || fail "a run that started with a best time of 0.5 s kept $best s"
    else
        is_round_time "$best" || fail "$stall: the run kept a best time of '$best' s, not its round's time"
    fi
done

for stall in minimized stopped; do
    allowed="$allowed_between_runs"
    differing_pixels none-compactor "$stall-compactor"
    pt_log "$stall against left alone: $PT_DIFF pixels of the compactor's part differ"
    ((PT_DIFF <= allowed)) ||
        fail "after the compactor's cycle, $stall for $stall_seconds s: $PT_DIFF pixels of the compactor's" \
            "part differ from the run left alone (at most $allowed allowed): see $stall.png and none.png"
done
pt_log "passed"
