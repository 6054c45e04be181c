#!/usr/bin/env bash
# A real click on the picture gives the view the keyboard: with another
# window holding the keyboard, keys do not reach the program; after a mouse
# click (through the X server, as a user's) on the picture, a camera key
# changes the picture. The picture is drawn in a native window of its own,
# which must let the click through to the view.
#
#   tests/program/click_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

command -v xmessage >/dev/null 2>&1 || fail "'xmessage' is missing; run scripts/install-deps.sh"

OTHER_PID=""
click_cleanup() {
    local status=$?
    stop_process "$OTHER_PID"
    (exit "$status")
    pt_cleanup
}
trap click_cleanup EXIT

# hold_key_unfocused KEY SECONDS: holds KEY down for that long without
# touching the focus, then lets go.
hold_key_unfocused() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# hold_key_as_is KEY REF CHANGED|SAME BOUND NAME: like hold_key_until in
# lib.sh, but leaves the keyboard where it is: holds KEY for up to 30 s until
# the picture differs from REF in more than BOUND pixels (CHANGED) or in no
# more than BOUND (SAME); the last screenshot is NAME. Sets PT_DIFF; false if
# that never happened.
hold_key_as_is() {
    local key="$1" ref="$2" mode="$3" bound="$4" name="$5" deadline reached=1
    xdotool keydown "$key"
    deadline=$((SECONDS + 30))
    while :; do
        sleep 0.4
        screenshot "$name"
        differing_pixels "$ref" "$name"
        [[ "$mode" == CHANGED ]] && ((PT_DIFF > bound)) && break
        [[ "$mode" == SAME ]] && ((PT_DIFF <= bound)) && break
        ((SECONDS < deadline)) || {
            reached=""
            break
        }
    done
    xdotool keyup "$key"
    [[ -n "$reached" ]]
}

start_program
read_geometry

# Another window takes the keyboard: a small one in the top-left corner,
# away from the middle of the picture.
xmessage -geometry +0+0 -name elsewhere "elsewhere" >/dev/null 2>&1 </dev/null &
OTHER_PID=$!
other=""
deadline=$((SECONDS + 30))
while [[ -z "$other" ]]; do
    ((SECONDS < deadline)) || fail "the other window did not show within 30 s"
    other="$(xdotool search --onlyvisible --classname '^elsewhere$' 2>/dev/null | head -n 1)"
    [[ -n "$other" ]] || sleep 0.2
done
timeout 20 xdotool windowactivate --sync "$other" >/dev/null 2>&1 ||
    timeout 20 xdotool windowfocus --sync "$other" >/dev/null 2>&1 ||
    fail "could not give the other window the keyboard"
[[ "$(xdotool getactivewindow 2>/dev/null)" == "$other" ]] || fail "the other window is not active"

# Keys go to the other window, not to the program.
wait_for_steady_picture unfocused 30
hold_key_unfocused 2 1.5
sleep 1
screenshot unfocused-after-key
differing_pixels unfocused unfocused-after-key
pt_log "camera key with another window active: $PT_DIFF pixels changed"
((PT_DIFF <= $(pixels_for 0.5))) ||
    fail "a key typed into another window changed the picture ($PT_DIFF pixels)"

# A click in the middle of the picture, as a user's.
xdotool mousemove --window "$PT_WINDOW" $((PT_WIN_W / 2)) $((PT_WIN_H / 2)) click 1
deadline=$((SECONDS + 20))
until [[ "$(xdotool getactivewindow 2>/dev/null)" == "$PT_WINDOW" ]]; do
    ((SECONDS < deadline)) || fail "the click did not make the program's window active"
    sleep 0.2
done
pt_log "the click made the window active"
wait_for_steady_picture clicked 30

# Now the camera key reaches the view: the front camera's picture.
hold_key_as_is 2 clicked CHANGED "$(pixels_for 5)" front ||
    fail "after the click, holding '2' for 30 s did not change the picture ($PT_DIFF pixels differ)"
pt_log "after the click, key 2 changed $PT_DIFF pixels"

# And the keys keep working: 1 brings the overview back as it was.
hold_key_as_is 1 clicked SAME "$(pixels_for 0.5)" overview-again ||
    fail "holding '1' for 30 s did not bring the overview back ($PT_DIFF pixels differ)"
pt_log "key 1 brought the overview back ($PT_DIFF pixels differ)"

close_and_expect_clean_exit 20
pt_log "passed"
