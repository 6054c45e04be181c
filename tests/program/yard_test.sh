#!/usr/bin/env bash
# The yard as the user sees it, read back from screenshots of the running
# program: dark-green ground, black sky, the yellow crane and the grey car
# and compactor; the camera keys, and driving the crane with W. The picture
# from each camera is the one the straightforward reference shader draws of
# the same yard offscreen, at the same size, with the program's scene and
# frame: lit and shaded as the lights say, near in front of far.
#
#   tests/program/yard_test.sh PATH-TO-MAVLE PATH-TO-YARDRENDER
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
PT_RENDER="${2:-}"

# expect_reference SHOT CAMERA: the screenshot is the yard as the reference
# draws it from that camera, but for a few pixels.
expect_reference() {
    local shot="$1" camera="$2" allowed=2
    view_part "$shot" "$shot-view"
    render_reference "reference-$camera" "$camera" fresh
    differing_share "reference-$camera" "$shot-view"
    pt_log "$shot: $PT_DIFF pixels ($PT_SHARE/1000) differ from the reference picture"
    ((PT_SHARE <= allowed)) ||
        fail "$shot: $PT_DIFF pixels ($PT_SHARE/1000) differ from the offscreen reference picture of camera $camera," \
            "at most $allowed/1000 allowed (kept as reference-$camera.png)"
}

# check_ground SHOT: the lower part of the picture is dark green ground.
check_ground() {
    local r g b
    read -r r g b _ <<<"$(region_stats "$1" 10 80 80 15)"
    pt_log "$1: ground strip mean colour $r,$g,$b"
    ((g >= 20 && g <= 190 && g > 2 * r && g > 2 * b)) ||
        fail "$1: the lower part of the picture is not dark green ground; mean colour $r,$g,$b" \
            "(wanted green 20 to 190 and more than twice red and blue)"
}

# Without the hook guide, the shadows and antialiasing: the reference
# pictures are of the yard as built, as the straightforward shader draws it.
start_program --no-guide --no-shadows --no-antialiasing
# The reference pictures are of the yard alone.
hide_help first overview
overview=overview

# Overview camera: ground below, the yellow crane, the grey car and compactor.
check_ground "$overview"
read -r _ _ _ _ yellow grey total <<<"$(region_stats "$overview" 2 2 96 96)"
pt_log "$overview: $yellow yellow and $grey grey of $total pixels"
((yellow >= total / 1000)) ||
    fail "$overview: only $yellow yellow pixels of $total; the crane should show (at least $((total / 1000)))"
((grey >= total / 1000)) ||
    fail "$overview: only $grey grey pixels of $total; the car and the compactor should show (at least $((total / 1000)))"
expect_reference "$overview" 1

# Front camera, on the crane looking ahead: black sky above the ground.
hold_key_until 2 "$overview" CHANGED "$(pixels_for 5)" front 30
read -r r g b black _ _ total <<<"$(region_stats front 10 2 80 10)"
pt_log "front: sky strip mean colour $r,$g,$b, $black of $total pixels black"
((black * 100 >= total * 90)) ||
    fail "front: the top of the picture is not black sky; $black of $total pixels black, mean colour $r,$g,$b"
check_ground front
expect_reference front 2

# Chase camera, behind the crane: yet another picture, still over the ground.
hold_key_until 3 front CHANGED "$(pixels_for 5)" chase 30
differing_pixels "$overview" chase
((PT_DIFF > $(pixels_for 5))) ||
    fail "the chase camera shows the overview picture ($PT_DIFF pixels differ)"
check_ground chase
read -r _ _ _ _ yellow _ total <<<"$(region_stats chase 2 2 96 96)"
((yellow >= total / 1000)) || fail "chase: only $yellow yellow pixels of $total; the crane should be in front"
expect_reference chase 3

# Key 1 brings the overview back as it was.
hold_key_until 1 "$overview" SAME "$(pixels_for 0.5)" overview-again 30

# Holding W drives the crane: the overview changes.
activate_window
xdotool keydown w
sleep 1.5
xdotool keyup w
sleep 1
screenshot driven
differing_pixels "$overview" driven
pt_log "after driving: $PT_DIFF pixels differ from the first overview"
((PT_DIFF > $(pixels_for 1))) ||
    fail "holding W for 1.5 s did not move the crane: only $PT_DIFF pixels differ (more than $(pixels_for 1) expected)"

# Once W is let go it stands still: two pictures 1 s apart are the same. A
# frame that was under way when the key came up may still land, so a
# loaded machine gets a few tries; a crane that keeps going never passes.
still=""
for try in 1 2 3 4 5; do
    screenshot stop-a
    sleep 1
    screenshot stop-b
    differing_pixels stop-a stop-b
    if ((PT_DIFF == 0)); then
        still=1
        break
    fi
    pt_log "try $try: $PT_DIFF pixels changed within 1 s after W was released"
done
[[ -n "$still" ]] || fail "the crane keeps moving after W was released ($PT_DIFF pixels changed in 1 s)"
check_ground stop-b

close_and_expect_clean_exit 20
pt_log "passed"
