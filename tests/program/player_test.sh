#!/usr/bin/env bash
# The player's commands on the real program, typed from outside under a
# real window manager: F1 hides and shows the key help, Shift slows the
# crane to a quarter, P pauses so that held keys move nothing, Ctrl+N brings
# back the start picture after driving, F11 and Esc enter and leave full
# screen, Ctrl+S saves a picture, Ctrl+Q quits with exit code 0.
#
#   tests/program/player_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

# wait_for_wm_state present|absent STATE LIMIT: until the window manager
# lists the state for the window, or no longer does.
wait_for_wm_state() {
    local want="$1" atom="$2" limit="$3" deadline state
    deadline=$((SECONDS + limit))
    while :; do
        state="$(xprop -id "$PT_WINDOW" _NET_WM_STATE 2>/dev/null)"
        if [[ "$want" == present && "$state" == *"$atom"* ]] || [[ "$want" == absent && "$state" != *"$atom"* ]]; then
            pt_log "$atom $want: $state"
            return 0
        fi
        ((SECONDS < deadline)) || fail "$atom is not $want within $limit s: $state"
        sleep 0.3
    done
}

start_program
start=first

# F1 hides the help. The crane is moved with the help hidden: with it
# shown, the round's time would tick in the pictures.
activate_window
xdotool key F1
wait_for_picture "$start" CHANGED no-help 30
((PT_DIFF > $(pixels_for 1))) ||
    fail "hiding the help changed only $PT_DIFF pixels (more than $(pixels_for 1) expected)"

# Shift with Q, held for 2 s, slews a quarter as far as Q alone would: E
# alone for 0.5 s then brings the crane back to where it stood, to within
# a frame's step at either end of the keys. Were Shift ignored, or the rate
# a half, the crane would stand as far from the start as before: the boom
# already lies clear of where it stood.
xdotool keydown shift keydown q sleep 2 keyup q keyup shift
wait_for_steady_picture shift-slewed 30
differing_pixels no-help shift-slewed
away="$PT_DIFF"
xdotool keydown e sleep 0.5 keyup e
wait_for_steady_picture slewed-back 30
differing_pixels no-help slewed-back
back="$PT_DIFF"
pt_log "Shift+Q for 2 s: $away pixels differ from the start; E for 0.5 s back: $back"
((away > $(pixels_for 0.5))) || fail "Shift+Q held for 2 s changed only $away pixels: did the crane slew?"
((back * 2 <= away)) ||
    fail "Shift+Q for 2 s, then E for 0.5 s: $back pixels still differ from the start, against $away after Shift+Q;" \
        "a quarter of the rate should have brought the crane back"

# Ctrl+N after driving: the start picture again.
hold_key_until w no-help CHANGED "$(pixels_for 1)" driven 30
hold_key_until q driven CHANGED "$(pixels_for 1)" slewed 30
xdotool key ctrl+n
wait_for_picture no-help SAME new-yard 30

# F1 again shows the help: the very same picture as at the start.
xdotool key F1
wait_for_picture "$start" SAME help-again 30

# Paused, the status says so; W and Q held for a second move nothing, and
# resuming brings the start picture back: nothing moved.
xdotool key p
wait_for_picture "$start" CHANGED paused 30
xdotool keydown w keydown q
sleep 1
xdotool keyup q keyup w
sleep 0.5
screenshot paused-held
differing_pixels paused paused-held
((PT_DIFF == 0)) || fail "W and Q held while paused changed $PT_DIFF pixels"
xdotool key p
wait_for_picture "$start" SAME resumed 30

# F11 makes the window full screen, F11 again takes it back; so does Esc.
wait_for_wm_state present _NET_WM_STATE_MAXIMIZED_VERT 30
for leave in F11 Escape; do
    xdotool key F11
    wait_for_wm_state present _NET_WM_STATE_FULLSCREEN 30
    deadline=$((SECONDS + 30))
    while :; do
        read_geometry
        ((PT_WIN_X == 0 && PT_WIN_Y == 0 && PT_WIN_W == PT_SCREEN_W && PT_WIN_H == PT_SCREEN_H)) && break
        ((SECONDS < deadline)) ||
            fail "full screen, the window is ${PT_WIN_W}x${PT_WIN_H} at $PT_WIN_X,$PT_WIN_Y on a ${PT_SCREEN_W}x${PT_SCREEN_H} screen"
        sleep 0.3
    done
    wait_for_steady_picture "full-screen-$leave" 30
    xdotool key "$leave"
    wait_for_wm_state absent _NET_WM_STATE_FULLSCREEN 30
    wait_for_wm_state present _NET_WM_STATE_MAXIMIZED_VERT 30
done
# The view takes its maximized size again, and draws at it, before the
# picture is asked for: a slow frame (the sanitizers, smoothed edges and
# shadows on a software renderer) may still be under way at the old size.
wait_for_steady_picture maximized-again 30

# Ctrl+S saves the yard as a PNG of the view's size in the Pictures folder
# (Print would too, but the window manager takes it here).
activate_window
xdotool key ctrl+s
wait_for_saved_picture Ctrl+S
((${#saved[@]} == 1)) || fail "one Ctrl+S saved ${#saved[@]} pictures: ${saved[*]}"
read_view_geometry
size="$(identify -format '%m %wx%h %[channels]' "${saved[0]}")"
[[ "$size" == "PNG ${PT_VIEW_W}x${PT_VIEW_H} srgb" ]] ||
    fail "the saved picture is '$size', expected a PNG of the view's ${PT_VIEW_W}x${PT_VIEW_H} with no alpha (srgb)"
pt_log "Ctrl+S: ${saved[0]##*/}, $size"

# Ctrl+Q ends the program with exit code 0.
activate_window
xdotool key ctrl+q
expect_clean_exit 20 "Ctrl+Q" program-output
pt_log "passed"
