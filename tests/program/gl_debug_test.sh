#!/usr/bin/env bash
# The program makes no OpenGL error anywhere: with MAVLE_GL_DEBUG=1 its view
# draws in a debug context and prints every message of the driver's debug
# output. The car's whole way is driven with real keys (to the car, onto the
# hook, into the compactor, squeezed, pushed onto the pile), and on the way
# every command and every camera is used: the key help hidden and shown, the
# pause, full screen left with Esc, the window resized down to nothing and
# up again, cameras 1, 2 and 3, and at the end a new yard, of two cars. The
# driver may say nothing of type error and nothing above a notification.
#
#   tests/program/gl_debug_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
command -v wmctrl >/dev/null 2>&1 || fail "'wmctrl' is missing; run scripts/install-deps.sh"

export MAVLE_GL_DEBUG=1
# The log's own lines may pass the output check once check_gl_log has
# looked at them.
PT_ALLOWED_OUTPUT+=('^GL debug log: on$' '^GL debug message: severity notification, .*')

conf="$XDG_CONFIG_HOME/Mavle/Mavle.conf"

# check_gl_log NAME: the program's output so far says the log runs, and
# holds no message of type error nor one above a notification.
check_gl_log() {
    local name="$1" log="$PT_DIR/program.log" bad count
    grep -qx 'GL debug log: on' "$log" ||
        fail "$name: the GL debug log did not start: $(head -c 600 "$log")"
    bad="$(grep '^GL debug message: ' "$log" |
        grep -E -v '^GL debug message: severity notification, ' ; grep -E '^GL debug message: .*, type error, ' "$log")"
    [[ -z "$bad" ]] || fail "$name: the driver reported: $(head -c 1500 <<<"$bad")"
    count="$(grep -c '^GL debug message: ' "$log")"
    pt_log "$name: the GL debug log holds $count notification(s) and nothing worse"
}

# tap KEY NAME: taps KEY and waits for the picture to stand still, as NAME.
tap() {
    activate_window
    xdotool key "$1" || fail "xdotool could not tap $1"
    sleep 0.5
    wait_for_steady_picture "$2" 30
}

# expect_picture REF NAME SAME|CHANGED: NAME against REF.
expect_picture() {
    differing_pixels "$1" "$2"
    if [[ "$3" == SAME ]]; then
        ((PT_DIFF == 0)) || fail "$2: $PT_DIFF pixels differ from $1, none expected"
    else
        ((PT_DIFF > 0)) || fail "$2: the picture is still $1"
    fi
    pt_log "$2: $PT_DIFF pixels differ from $1"
}

# resize_to WIDTH HEIGHT: asks for that size; the window manager may grant a
# little more to a very small window.
resize_to() {
    xdotool windowsize "$PT_WINDOW" "$1" "$2" || fail "xdotool could not resize window $PT_WINDOW"
    sleep 1.5
    program_running || fail "the program ended after a resize to $1x$2 (exit code $PT_EXIT)"
    read_geometry
    pt_log "asked for $1x$2, the window is ${PT_WIN_W}x${PT_WIN_H}"
}

# Every command and camera, on a yard that stands still, coming back to the
# picture FRESH (the fresh yard at 640 x 400 with the help hidden).
use_every_command() {
    tap 2 front
    expect_picture fresh front CHANGED
    tap 3 chase
    expect_picture fresh chase CHANGED
    tap 1 overview
    expect_picture fresh overview SAME
    tap p paused
    expect_picture fresh paused CHANGED
    tap p resumed
    expect_picture fresh resumed SAME
    tap F1 help-shown
    expect_picture fresh help-shown CHANGED
    tap F1 help-hidden
    expect_picture fresh help-hidden SAME
    tap F11 full-screen
    read_geometry
    ((PT_WIN_W == PT_SCREEN_W && PT_WIN_H == PT_SCREEN_H)) ||
        fail "F11: the window is ${PT_WIN_W}x${PT_WIN_H}, not full screen"
    tap Escape left-full-screen
    resize_to 1 1
    resize_to 160 100
    resize_to 1000 700
    restore_to_size 640 400
    wait_for_steady_picture back-to-size 30
    expect_picture fresh back-to-size SAME
}

# One run of the program along the route; false if the hook missed the car,
# which a loaded machine can make it do. Anything else fails at once.
route_attempt() {
    local attempt="$1" carried=""
    rm -f "$conf"
    start_program
    restore_to_size 640 400
    wait_for_steady_picture with-help 60
    hide_help with-help fresh
    use_every_command

    # To the car and onto the hook; the cameras once more with the car
    # carried; then on into the compactor, which squeezes the car and opens
    # again; the boom takes the hook out.
    hook_the_car
    tap 3 carried-chase
    tap 2 carried-front
    tap 1 carried
    hold_key e 1.0
    hold_key e 2.08
    sleep 6
    hold_key r 0.8
    wait_for_steady_picture squeezed 30
    # The car went into the compactor where the round kept its time: the
    # yard's only car cleared it.
    grep -q '^bestTime=' "$conf" 2>/dev/null && carried=1
    pt_log "attempt $attempt: the car ${carried:+went}${carried:-did not go} into the compactor"

    if [[ -n "$carried" ]]; then
        # The next yard, of two cars, is the fresh yard and one car more.
        tap ctrl+n new-yard
        expect_picture fresh new-yard CHANGED
    fi
    check_gl_log "attempt $attempt"
    close_and_expect_clean_exit 20 "attempt-$attempt"
    [[ -n "$carried" ]]
}

passed=""
for attempt in 1 2 3; do
    if route_attempt "$attempt"; then
        passed=1
        break
    fi
    pt_log "attempt $attempt: the hook missed the car"
done
[[ -n "$passed" ]] || fail "the car never got into the compactor in three runs of the route"
pt_log "passed"
