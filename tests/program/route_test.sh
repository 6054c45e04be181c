#!/usr/bin/env bash
# The car's whole way with real keys: the crane drives up to the car, lowers
# its hook onto the roof, slews over to the compactor, which squeezes the
# car. Read back from screenshots of the running program against pictures of
# the same yard drawn offscreen by the program's own code: first the car
# parked, then its spot bare ground, at last the car squeezed between the
# compactor's plates with the plates back at rest.
#
#   tests/program/route_test.sh PATH-TO-MAVLE PATH-TO-YARDRENDER
#
# The keys are held for measured times, so every step lands within a frame
# of where a frame-exact route puts it. The route tolerates that by its
# geometry: the hook comes down onto the roof on a sweep of the boom that
# overshoots, so the pick-up does not depend on when the sweep ends, and the
# hook reaches the compactor on a slew that passes right over its middle. The
# window is made small, so that frames stay short on a loaded machine and a
# frame's step of the arm stays well inside the car's pick-up distance: run
# through the program's frame with frames of 16 to 90 ms and the keys' times
# off by up to 10 ms, these holds bring the car into the compactor every time.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
PT_RENDER="${2:-}"
for tool in wmctrl; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing; run scripts/install-deps.sh"
done

# A whole picture may differ from its reference in this many tenths of a
# percent of its pixels. The part of a picture where the car or the
# compactor is may differ from its reference in region_same_share of its
# pixels (the route's frames are not the reference's, so the crane stands a
# little apart and the cable may hang a pixel aside), and must differ from a
# wrong one in more than region_different_share.
same_share=2
region_same_share=50
region_different_share=300
compactor_same_share=20

# region_matches SHOT RECT REFERENCE WRONG WHAT: true if the part RECT of
# SHOT matches the reference there and differs from the wrong picture there;
# PT_REGION_REPORT says what was seen.
PT_REGION_REPORT=""
region_matches() {
    local shot="$1" rect="$2" reference="$3" wrong="$4" what="$5" same different
    crop "$shot" "$rect" "$shot-part"
    crop "$reference" "$rect" "$reference-part"
    crop "$wrong" "$rect" "$wrong-part"
    differing_share "$reference-part" "$shot-part"
    same="$PT_SHARE"
    differing_share "$wrong-part" "$shot-part"
    different="$PT_SHARE"
    PT_REGION_REPORT="$what: in $rect of $shot.png, $same/1000 of the pixels differ from $reference.png"
    PT_REGION_REPORT+=" (at most $region_same_share allowed) and $different/1000 from $wrong.png"
    PT_REGION_REPORT+=" (more than $region_different_share wanted)"
    pt_log "$PT_REGION_REPORT"
    ((same <= region_same_share && different > region_different_share))
}

# One run of the program along the route; false, with PT_REGION_REPORT
# saying why, if the car did not go where the route takes it. Everything
# that does not depend on the keys' timing fails the test at once.
route_attempt() {
    # Each attempt starts as the first: with the key help shown, which the
    # last one hid, and which the settings would keep hidden.
    rm -f "$XDG_CONFIG_HOME/Mavle/Mavle.conf"
    # Without the hook guide, the shadows and antialiasing: the reference
    # pictures are of the yard as built, as the straightforward shader draws it.
    start_program --no-guide --no-shadows --no-antialiasing
    restore_to_size 640 400
    activate_window
    wait_for_steady_picture with-help 60
    # The reference pictures are of the yard alone.
    hide_help with-help parked
    view_part parked parked
    render_reference fresh 1 fresh
    render_reference crushed 1 crushed
    squeezed_rect="$PT_CAR_NOW_RECT"
    pt_log "car at $PT_CAR_RECT, compactor at $PT_COMPACTOR_RECT, squeezed car on the pile at $squeezed_rect"

    # The fresh yard: the car parked, the compactor empty.
    differing_share fresh parked
    ((PT_SHARE <= same_share)) ||
        fail "the fresh yard differs from its offscreen picture in $PT_SHARE/1000 of its pixels (at most $same_share allowed)"
    region_matches parked "$PT_CAR_RECT" fresh crushed "the car parked" || fail "$PT_REGION_REPORT"

    # To the car, whose roof the boom's sweep crosses; the boom back a little
    # and the jib down 10 then hold the hook 1 above the ground, at the
    # compactor's distance.
    hook_the_car
    # A third of the slew to the compactor takes the car off its spot.
    hold_key e 1.0
    wait_for_steady_picture carried 30
    view_part carried carried
    region_matches carried "$PT_CAR_RECT" crushed fresh "the car taken off its spot" || return 1

    # The rest of the 154 degrees lowers it into the compactor, which
    # squeezes it for 2.7 s and takes 2.7 s to open again, then pushes the
    # block onto the pile in 2 s; the boom goes back by 40 to take the hook
    # out.
    hold_key e 2.08
    sleep 8
    hold_key r 0.8
    wait_for_steady_picture squeezed 30
    view_part squeezed squeezed
    region_matches squeezed "$squeezed_rect" crushed fresh "the squeezed car on the pile" || return 1
    crop squeezed "$PT_COMPACTOR_RECT" squeezed-compactor
    crop crushed "$PT_COMPACTOR_RECT" crushed-compactor
    differing_share crushed-compactor squeezed-compactor
    PT_REGION_REPORT="the compactor with its plates at rest: in $PT_COMPACTOR_RECT of squeezed.png,"
    PT_REGION_REPORT+=" $PT_SHARE/1000 of the pixels differ from crushed.png (at most $compactor_same_share allowed)"
    pt_log "$PT_REGION_REPORT"
    ((PT_SHARE <= compactor_same_share))
}

# A machine so loaded that the program stalls for a second can stretch a
# short hold into a long one: the frame after the stall sees the key for all
# of its length. Such a run starts again from a fresh program; a program that
# never carries the car fails every attempt.
attempts=3
passed=""
for attempt in $(seq 1 "$attempts"); do
    if route_attempt; then
        passed=1
        break
    fi
    pt_log "attempt $attempt of $attempts missed"
    close_and_expect_clean_exit 20 "attempt-$attempt"
done
[[ -n "$passed" ]] || fail "$PT_REGION_REPORT (in each of $attempts attempts)"

close_and_expect_clean_exit 20
pt_log "passed"
