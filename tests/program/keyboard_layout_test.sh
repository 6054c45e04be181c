#!/usr/bin/env bash
# The crane's keys go by their place on the keyboard, with real key presses
# through the X server, under a US and a French (AZERTY) layout that the
# test's X server changes while the program runs (setxkbmap):
#
# - the key help names the keys as the layout prints them: under AZERTY it
#   is the help of a US keyboard with drive on Z's place, steering left on
#   Q's and slewing left on A's, pixel for pixel; under US again, the help
#   as it started;
# - the key in W's place drives on both layouts, and the key that types W
#   under AZERTY does nothing;
# - `mavle --help` names the keys by the server's layout too.
#
#   tests/program/keyboard_layout_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"
command -v setxkbmap >/dev/null 2>&1 || fail "'setxkbmap' is missing; run scripts/install-deps.sh"

conf="$XDG_CONFIG_HOME/Mavle/Mavle.conf"

# layout NAME: the X server's keyboard layout from now on.
layout() {
    setxkbmap "$1" || fail "setxkbmap could not set the layout '$1'"
    pt_log "layout $1"
}

# start_small: the program at a small size, without the shadows and the
# smoothing, so that pictures are quick and settle at once.
start_small() {
    start_program --no-shadows --no-antialiasing
    restore_to_size 800 600
    activate_window
    wait_for_steady_picture "$1" 60
}

quit_program() {
    activate_window
    xdotool key ctrl+q
    expect_clean_exit 20 "Ctrl+Q" "$1"
}

# What a French keyboard's help must look like, drawn under US: the three
# actions whose keys a French keyboard labels otherwise bound to the places
# of the keys that a US keyboard labels so.
layout us
mkdir -p "$(dirname "$conf")"
printf '[keys]\ndrive=Z@52\nsteerLeft=Q@24\nslewLeft=A@38\n' >"$conf"
start_small azerty-reference
quit_program reference-run
rm -f "$conf"

start_small us-start
differing_pixels azerty-reference us-start
((PT_DIFF > 0)) || fail "the help with drive on Z's place looks like the help with drive on W's"

# The layout changes while the program runs: the help follows.
layout fr
wait_for_picture us-start CHANGED fr-help 30
differing_pixels azerty-reference fr-help
((PT_DIFF == 0)) || fail "under AZERTY the help is not that of Z, Q / D and A / E: $PT_DIFF pixels differ"
layout us
wait_for_picture fr-help CHANGED us-help 30
differing_pixels us-start us-help
((PT_DIFF == 0)) || fail "under US again the help is not as it started: $PT_DIFF pixels differ"

# Under US, W's place types W and drives. Once the crane has moved, the
# help counts the round's seconds: it goes, so that pictures settle.
hide_help us-help hidden
moved="$(pixels_for 0.5)"
hold_key_until w hidden CHANGED "$moved" us-driven 20

# Under AZERTY the key in W's place types Z: it drives; the key that types
# W sits in Z's place and does nothing.
layout fr
sleep 1
wait_for_steady_picture fr-start 30
hold_key w 1.5
wait_for_steady_picture fr-typed-w 30
differing_pixels fr-start fr-typed-w
((PT_DIFF == 0)) || fail "under AZERTY the key that types W moved something: $PT_DIFF pixels differ"
hold_key_until z fr-typed-w CHANGED "$moved" fr-driven 20

# The command line reads the server's layout as well.
help_keys() {
    LANGUAGE=C LC_ALL=C "$PT_BINARY" --help | awk '$NF == "drive" && NF == 2 { print $1 }'
}
[[ "$(help_keys)" == Z ]] || fail "under AZERTY, mavle --help names drive's key '$(help_keys)', Z expected"
layout us
[[ "$(help_keys)" == W ]] || fail "under US, mavle --help names drive's key '$(help_keys)', W expected"

close_and_expect_clean_exit 20
pt_log "passed"
