#!/usr/bin/env bash
# The program's window, seen from outside under a real window manager: it is
# titled "Mavle", comes up maximized, keeps drawing, and closing it ends the
# program cleanly.
#
#   tests/program/window_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

start_program

# Exactly one visible window has the title.
count="$(xdotool search --onlyvisible --name '^Mavle$' 2>/dev/null | wc -l)"
[[ "$count" -eq 1 ]] || fail "expected one visible window titled 'Mavle', found $count"
title="$(xprop -id "$PT_WINDOW" _NET_WM_NAME WM_NAME 2>/dev/null)"
grep -q '"Mavle"' <<<"$title" || fail "the window's title is not exactly \"Mavle\": $title"

# Maximized: the window manager says so, the window spans the screen's width
# and reaches its bottom, and only the title bar is above it.
deadline=$((SECONDS + 30))
while :; do
    read_geometry
    state="$(xprop -id "$PT_WINDOW" _NET_WM_STATE 2>/dev/null)"
    if [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* &&
        "$PT_WIN_X" -eq 0 && "$PT_WIN_W" -eq "$PT_SCREEN_W" &&
        $((PT_WIN_Y + PT_WIN_H)) -eq "$PT_SCREEN_H" ]]; then
        break
    fi
    ((SECONDS < deadline)) || fail "the window is not maximized on the ${PT_SCREEN_W}x${PT_SCREEN_H} screen:" \
        "client area ${PT_WIN_W}x${PT_WIN_H} at ${PT_WIN_X},${PT_WIN_Y}; $state"
    sleep 0.5
done
((PT_WIN_Y > 0 && PT_WIN_Y <= 60)) ||
    fail "expected the title bar (1 to 60 pixels) above the client area, which starts at y=$PT_WIN_Y"
pt_log "maximized: client area ${PT_WIN_W}x${PT_WIN_H} at ${PT_WIN_X},${PT_WIN_Y}"

# The screenshot is of the client area, and something is drawn in it.
size="$(identify -format '%wx%h' "$PT_DIR/first.png")"
[[ "$size" == "${PT_WIN_W}x${PT_WIN_H}" ]] ||
    fail "the screenshot is $size, the window ${PT_WIN_W}x${PT_WIN_H}"
deviation="$(picture_deviation first)"
((deviation >= 5)) || fail "the first picture is flat (grey standard deviation $deviation of 255)"

# It keeps drawing: another camera changes the picture, and going back to
# the first camera brings the first picture back.
hold_key_until 2 first CHANGED "$(pixels_for 5)" front 30
hold_key_until 1 first SAME "$(pixels_for 0.5)" overview-again 30

close_and_expect_clean_exit 20
pt_log "passed"
