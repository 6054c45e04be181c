#!/usr/bin/env bash
# The program runs natively under a Wayland compositor and shows the same
# picture there as on X11: the window is opaque, so faces turned from the
# light stay dark and the tyres stay black instead of letting the desktop
# behind the window show through.
#
# The compositor is Weston on its headless backend with the pixman renderer
# (no display, no GPU), on a white desktop with no panel; its screenshots
# (weston-screenshooter, allowed by --debug) keep what the window leaves in
# its alpha channel. Each is laid on the white desktop, as a compositor that
# blends the window would show it, and compared with a screenshot of the
# program under X11.
#
#   tests/program/wayland_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

for tool in weston weston-screenshooter; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing; run scripts/install-deps.sh"
done

WESTON_PID=""
WESTON_DIR=""

wayland_cleanup() {
    local status=$?
    # The program first, then its compositor.
    stop_process "$PT_PID"
    PT_PID=""
    stop_process "$WESTON_PID"
    WESTON_PID=""
    if [[ $status -ne 0 && -s "$WESTON_DIR/weston.log" ]]; then
        echo "[$PT_NAME] --- weston.log (last lines)" >&2
        tail -n 20 "$WESTON_DIR/weston.log" >&2
    fi
    (exit "$status")
    pt_cleanup
}
trap wayland_cleanup EXIT

# start_weston WIDTH HEIGHT: a private headless compositor, white desktop,
# no panel, no input method, no animations.
start_weston() {
    WESTON_DIR="$PT_DIR/weston"
    mkdir -m 700 "$WESTON_DIR"
    cat >"$WESTON_DIR/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
background-color=0xffffffff
panel-position=none
locking=false
animation=none
startup-animation=none
close-animation=none
focus-animation=none

[input-method]
path=
EOF
    WESTON_SOCKET="mavle-test-$$"
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$WESTON_DIR" \
        weston --config="$WESTON_DIR/weston.ini" --backend=headless-backend.so --use-pixman --debug \
        --socket="$WESTON_SOCKET" --width="$1" --height="$2" \
        >"$WESTON_DIR/weston.log" 2>&1 </dev/null &
    WESTON_PID=$!
    local deadline=$((SECONDS + 30))
    # The shell draws the desktop once it has started.
    until grep -q 'launching .*weston-desktop-shell' "$WESTON_DIR/weston.log" 2>/dev/null &&
        [[ -S "$WESTON_DIR/$WESTON_SOCKET" ]]; do
        kill -0 "$WESTON_PID" 2>/dev/null || fail "weston exited at start: $(tail -n 5 "$WESTON_DIR/weston.log")"
        ((SECONDS < deadline)) || fail "weston did not start within 30 s"
        sleep 0.2
    done
    pt_log "weston: headless ${1}x${2}, socket $WESTON_SOCKET"
}

# weston_screenshot NAME: the compositor's whole screen, alpha included, to
# $PT_DIR/NAME-raw.png, and laid on the white desktop to $PT_DIR/NAME.png.
weston_screenshot() {
    local shots="$WESTON_DIR/shots" file
    rm -rf "$shots"
    mkdir "$shots"
    (cd "$shots" && XDG_RUNTIME_DIR="$WESTON_DIR" WAYLAND_DISPLAY="$WESTON_SOCKET" \
        timeout 30 weston-screenshooter) >"$WESTON_DIR/screenshooter.log" 2>&1 ||
        fail "weston-screenshooter failed: $(head -c 300 "$WESTON_DIR/screenshooter.log")"
    file="$(ls "$shots"/*.png 2>/dev/null | head -n 1)"
    [[ -n "$file" ]] || fail "weston-screenshooter saved no picture: $(head -c 300 "$WESTON_DIR/screenshooter.log")"
    mv "$file" "$PT_DIR/$1-raw.png"
    convert "$PT_DIR/$1-raw.png" -background white -alpha remove -alpha off "$PT_DIR/$1.png" ||
        fail "could not lay $1-raw.png on white"
}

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

# X11 first: the picture to compare with.
start_program
read -r x11_black x11_dark x11_total <<<"$(dark_pixels first)"
pt_log "X11: $x11_black black and $x11_dark dark of $x11_total pixels"
close_and_expect_clean_exit 20
((x11_black >= x11_total / 2000)) ||
    fail "X11: only $x11_black black pixels of $x11_total; the tyres should show"

# Then under Weston, on a screen of the same size, with no X display to
# fall back to.
start_weston "$PT_SCREEN_W" "$PT_SCREEN_H"
env -u DISPLAY XDG_RUNTIME_DIR="$WESTON_DIR" WAYLAND_DISPLAY="$WESTON_SOCKET" QT_QPA_PLATFORM=wayland \
    "$PT_BINARY" >"$PT_DIR/program.log" 2>&1 </dev/null &
PT_PID=$!
pt_log "started $PT_BINARY on Wayland (pid $PT_PID)"

# Wait for a picture that stands still: two screenshots in a row the same,
# with the yard in them rather than the empty desktop.
deadline=$((SECONDS + 120))
weston_screenshot wayland
while :; do
    sleep 0.7
    program_running || fail "the program ended on Wayland (exit code $PT_EXIT)"
    cp "$PT_DIR/wayland.png" "$PT_DIR/wayland-before.png"
    weston_screenshot wayland
    differing_pixels wayland-before wayland
    if ((PT_DIFF == 0)) && (($(picture_deviation wayland) >= 5)); then
        break
    fi
    ((SECONDS < deadline)) || fail "no steady picture on Wayland within 120 s ($PT_DIFF pixels still changing)"
done

read -r wl_black wl_dark wl_total <<<"$(dark_pixels wayland)"
alpha="$(convert "$PT_DIR/wayland-raw.png" -gravity center -crop 90%x80%+0+0 +repage \
    -alpha extract -format '%[fx:int(255*minima)] %[fx:int(255*mean)]' info: 2>/dev/null)"
pt_log "Wayland: $wl_black black and $wl_dark dark of $wl_total pixels; alpha min and mean: $alpha"

# The same share of black and of dark pixels as on X11, give or take what
# the slightly different window (its title bar is drawn by Qt here) moves.
# A window that lets the desktop through keeps almost none.
ratio() {
    awk -v a="$1" -v at="$2" -v b="$3" -v bt="$4" 'BEGIN {
        if (a == 0) { print (b == 0 ? 100 : 1000); exit }
        printf "%d\n", 100 * (b / bt) / (a / at) }'
}
black_ratio="$(ratio "$x11_black" "$x11_total" "$wl_black" "$wl_total")"
dark_ratio="$(ratio "$x11_dark" "$x11_total" "$wl_dark" "$wl_total")"
pt_log "Wayland against X11: ${black_ratio}% of the share of black pixels, ${dark_ratio}% of the share of dark ones"
((black_ratio >= 60 && black_ratio <= 160)) ||
    fail "the tyres and unlit faces are not black on Wayland: $wl_black of $wl_total pixels black," \
        "against $x11_black of $x11_total on X11 (${black_ratio}%, 60 to 160% expected); alpha min and mean $alpha"
((dark_ratio >= 70 && dark_ratio <= 140)) ||
    fail "the picture is washed out on Wayland: $wl_dark of $wl_total pixels dark," \
        "against $x11_dark of $x11_total on X11 (${dark_ratio}%, 70 to 140% expected); alpha min and mean $alpha"

pt_log "passed"
