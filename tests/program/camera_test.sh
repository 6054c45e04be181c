#!/usr/bin/env bash
# Moving the view with the real mouse and keys, typed from outside: a left
# drag, the wheel, a right drag and the arrow, + and - keys move the
# overview and the chase camera, Home gives back exactly the picture each
# started with, a held button that does not move changes nothing, and the
# front camera stays where it is.
#
#   tests/program/camera_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

# drag BUTTON DX DY: from the middle of the view, in steps.
drag() {
    local button="$1" dx="$2" dy="$3" x y i
    read_view_geometry
    x=$((PT_WIN_X + PT_VIEW_X + PT_VIEW_W / 2))
    y=$((PT_WIN_Y + PT_VIEW_Y + PT_VIEW_H / 2))
    activate_window
    xdotool mousemove "$x" "$y" mousedown "$button" || fail "xdotool could not press mouse button $button"
    for i in 1 2 3 4 5; do
        xdotool mousemove "$((x + dx * i / 5))" "$((y + dy * i / 5))" sleep 0.05
    done
    xdotool mouseup "$button"
}

# moved_then_home WHAT START: the picture moved away from START, and Home
# brings it back to the very same pixels.
moved_then_home() {
    local what="$1" start="$2"
    wait_for_picture "$start" CHANGED "$what" 30
    ((PT_DIFF > $(pixels_for 1))) || fail "$what moved only $PT_DIFF pixels"
    activate_window
    xdotool key Home
    wait_for_picture "$start" SAME "$what-home" 30
}

start_program
overview=first

drag 1 120 40
moved_then_home "overview-left-drag" "$overview"
drag 3 -100 60
moved_then_home "overview-right-drag" "$overview"
drag 2 80 -50
moved_then_home "overview-middle-drag" "$overview"
activate_window
xdotool click --repeat 3 --delay 80 4
moved_then_home "overview-wheel-closer" "$overview"
xdotool click --repeat 3 --delay 80 5
moved_then_home "overview-wheel-further" "$overview"
for key in Left Right Up Down plus minus KP_Add KP_Subtract; do
    hold_key "$key" 0.6
    moved_then_home "overview-$key" "$overview"
done

# A button held still: nothing moves, so the picture stands as it was.
read_view_geometry
activate_window
xdotool mousemove "$((PT_WIN_X + PT_VIEW_X + PT_VIEW_W / 2))" "$((PT_WIN_Y + PT_VIEW_Y + PT_VIEW_H / 2))" \
    mousedown 1 sleep 1.5
screenshot held-still
xdotool mouseup 1
differing_pixels "$overview" held-still
((PT_DIFF == 0)) || fail "holding the left button without moving changed $PT_DIFF pixels"

# The chase camera: the same orbit and zoom, with its own start.
activate_window
xdotool key 3
wait_for_picture "$overview" CHANGED chase 30
chase=chase
drag 1 -150 0
moved_then_home "chase-left-drag" "$chase"
xdotool click --repeat 3 --delay 80 5
moved_then_home "chase-wheel" "$chase"
hold_key Up 0.6
moved_then_home "chase-Up" "$chase"

# The front camera is the driver's view: it does not move.
activate_window
xdotool key 2
wait_for_picture "$chase" CHANGED front 30
drag 1 150 60
xdotool click --repeat 3 --delay 80 4
hold_key Left 0.6
wait_for_steady_picture front-after 30
differing_pixels front front-after
((PT_DIFF == 0)) || fail "the front camera moved: $PT_DIFF pixels differ"

# Each camera kept its own place: the overview comes back as it was left.
activate_window
xdotool key 1
wait_for_picture "$overview" SAME overview-again 30

close_and_expect_clean_exit
