#!/usr/bin/env bash
# The program runs natively under a Wayland compositor and shows the same
# picture there as on X11, at start and after the yard has moved: the
# window is opaque, so faces turned from the light stay dark and the tyres
# stay black instead of letting the desktop behind the window show through,
# and every picture after the first is drawn in full colour, not just in
# its alpha channel.
#
# The compositor is Weston, a window of the virtual X session (its X11
# backend, pixman renderer, no GPU), on a white desktop with no panel: keys
# typed on its window reach the program through it, as on a desktop. Its
# screenshots (weston-screenshooter, allowed by --debug) keep what the
# window leaves in its alpha channel. Each is laid on the white desktop, as
# a compositor that blends the window would show it, and compared with a
# screenshot of the program under X11. Both runs end the way the program
# ends for a user, and must leave exit code 0 and no output of their own.
# The program finds the compositor by its default socket, and a picture it
# saves there has no alpha channel.
#
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

source "$(dirname "${BASH_SOURCE[0]}")/weston.sh"
weston_test_begin

# dark_pixels SHOT: how many pixels of the picture's middle part are black
# (every channel at most 6) and how many dark (every channel at most 40),
# and how many pixels the part has. The part leaves out the title bar and
# the window's edges in either session.
dark_pixels() {
    convert "$PT_DIR/$1.png" -gravity center -crop 90%x80%+0+0 +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 |
        awk 'NF == 3 {
                n++
                hi = $1; if ($2 > hi) hi = $2; if ($3 > hi) hi = $3
                if (hi <= 6) black++
                if (hi <= 40) dark++
            }
            END { printf "%d %d %d\n", black, dark, n }'
}

# ratio A A-TOTAL B B-TOTAL: B's share of B-TOTAL in percent of A's share of
# A-TOTAL.
ratio() {
    awk -v a="$1" -v at="$2" -v b="$3" -v bt="$4" 'BEGIN {
        if (a == 0) { print (b == 0 ? 100 : 1000); exit }
        printf "%d\n", 100 * (b / bt) / (a / at) }'
}

# compare_with_x11 NAME: the Wayland screenshot NAME has the same share of
# black and of dark pixels as the X11 one of that name, give or take what
# the slightly different window (its title bar is drawn by Qt here) and the
# timing of a held key move. A window that lets the desktop through keeps
# almost none; one whose colours are left unwritten keeps whatever its
# buffer held.
compare_with_x11() {
    local name="$1" x11_black x11_dark x11_total wl_black wl_dark wl_total alpha black_ratio dark_ratio
    read -r x11_black x11_dark x11_total <"$PT_DIR/$name-x11.counts"
    read -r wl_black wl_dark wl_total <<<"$(dark_pixels "$name-wayland")"
    alpha="$(convert "$PT_DIR/$name-wayland-raw.png" -gravity center -crop 90%x80%+0+0 +repage \
        -alpha extract -format '%[fx:int(255*minima)] %[fx:int(255*mean)]' info: 2>/dev/null)"
    pt_log "Wayland, $name: $wl_black black and $wl_dark dark of $wl_total pixels; alpha min and mean: $alpha"
    black_ratio="$(ratio "$x11_black" "$x11_total" "$wl_black" "$wl_total")"
    dark_ratio="$(ratio "$x11_dark" "$x11_total" "$wl_dark" "$wl_total")"
    pt_log "Wayland against X11, $name: ${black_ratio}% of the share of black pixels, ${dark_ratio}% of the share of dark ones"
    ((black_ratio >= 60 && black_ratio <= 160)) ||
        fail "$name: the tyres and unlit faces are not black on Wayland: $wl_black of $wl_total pixels black," \
            "against $x11_black of $x11_total on X11 (${black_ratio}%, 60 to 160% expected); alpha min and mean $alpha"
    ((dark_ratio >= 70 && dark_ratio <= 140)) ||
        fail "$name: the picture is washed out on Wayland: $wl_dark of $wl_total pixels dark," \
            "against $x11_dark of $x11_total on X11 (${dark_ratio}%, 70 to 140% expected); alpha min and mean $alpha"
}

# How long Q is held to turn the crane's upper part: about 75 degrees.
turn_seconds=1.5

# X11 first: the pictures to compare with, at start and with the upper part
# turned.
start_program
cp "$PT_DIR/first.png" "$PT_DIR/start-x11.png"
dark_pixels start-x11 >"$PT_DIR/start-x11.counts"
read -r x11_black x11_dark x11_total <"$PT_DIR/start-x11.counts"
pt_log "X11, start: $x11_black black and $x11_dark dark of $x11_total pixels"
((x11_black >= x11_total / 2000)) ||
    fail "X11: only $x11_black black pixels of $x11_total; the tyres should show"
# Paused once turned: the round's time stands still in the picture.
hold_key q "$turn_seconds"
xdotool key p
wait_for_steady_picture turned-x11 60
differing_pixels start-x11 turned-x11
pt_log "X11: turning the upper part changed $PT_DIFF pixels"
((PT_DIFF > $(pixels_for 0.2))) || fail "X11: holding Q changed only $PT_DIFF pixels"
dark_pixels turned-x11 >"$PT_DIR/turned-x11.counts"
close_and_expect_clean_exit 20 x11-output

# Then under Weston, on a screen of the same size, with no X display to
# fall back to.
start_weston "$PT_SCREEN_W" "$PT_SCREEN_H"

# A Wayland client finds the compositor by WAYLAND_DISPLAY, or without it
# by the socket wayland-0 in XDG_RUNTIME_DIR: either way the program finds
# a desktop. Here WAYLAND_DISPLAY names the socket by its path, from a
# runtime folder that has none of its own.
elsewhere="$PT_DIR/other-runtime"
mkdir -m 700 "$elsewhere"
env -u DISPLAY XDG_RUNTIME_DIR="$elsewhere" WAYLAND_DISPLAY="$WESTON_DIR/$WESTON_SOCKET" QT_QPA_PLATFORM=wayland \
    timeout 60 "$PT_BINARY" --gl-info >"$PT_DIR/gl-info.txt" 2>&1 </dev/null
status=$?
((status == 0)) && grep -qE '^Platform: +wayland$' "$PT_DIR/gl-info.txt" ||
    fail "with WAYLAND_DISPLAY naming the socket, mavle --gl-info ended with $status: $(cat "$PT_DIR/gl-info.txt")"
pt_log "WAYLAND_DISPLAY: $(grep -E '^(OpenGL renderer|Platform):' "$PT_DIR/gl-info.txt" | tr '\n' ';')"

# The program itself with no WAYLAND_DISPLAY, on the default socket.
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$WESTON_DIR" QT_QPA_PLATFORM=wayland \
    "$PT_BINARY" >"$PT_DIR/program.log" 2>&1 </dev/null &
PT_PID=$!
pt_log "started $PT_BINARY on Wayland without WAYLAND_DISPLAY (pid $PT_PID)"

# The first picture that stands still, with the yard in it rather than the
# empty desktop.
weston_steady_picture start-wayland 120
compare_with_x11 start

# The yard moves: pictures after the first one are drawn, in full.
weston_keys keydown q sleep "$turn_seconds" keyup q key p
weston_steady_picture turned-wayland 60
differing_pixels start-wayland turned-wayland
pt_log "Wayland: turning the upper part changed $PT_DIFF pixels"
((PT_DIFF > $(pixels_for 0.2))) ||
    fail "Wayland: holding Q changed only $PT_DIFF pixels of the picture; the yard moved, the picture did not follow"
compare_with_x11 turned

# Ctrl+S saves the yard as a PNG without an alpha channel, though the
# window's buffer has one here: a picture viewer would show whatever lies
# behind it through the picture's dark parts.
weston_keys key ctrl+s
wait_for_saved_picture Ctrl+S
# Whole once it has its name.
channels="$(identify -format '%m %[channels]' "${saved[0]}" 2>&1)"
[[ "$channels" == "PNG srgb" ]] ||
    fail "the picture saved on Wayland is '$channels', expected a PNG of red, green and blue alone"
pt_log "Ctrl+S on Wayland: ${saved[0]##*/}, $channels"

# Ctrl+Q ends the program with exit code 0 and nothing printed of its own.
weston_keys key ctrl+q
expect_clean_exit 20 "Ctrl+Q on Wayland" wayland-output

pt_log "passed"
