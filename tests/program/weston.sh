# Shared by the program tests that run the program under Weston, a Wayland
# compositor in a window of the virtual X session (its X11 backend, pixman
# renderer, no GPU): sourced after lib.sh, then weston_test_begin after
# program_test_begin. Its output repaints at 60 Hz.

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

# weston_test_begin: after program_test_begin, in a test that runs Weston.
weston_test_begin() {
    local tool
    for tool in weston weston-screenshooter; do
        command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing; run scripts/install-deps.sh"
    done
    trap wayland_cleanup EXIT
}

# start_weston WIDTH HEIGHT: a private compositor in a full-screen window
# of the X session, white desktop, no panel, no input method, no
# animations; its window's id goes to WESTON_WINDOW.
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
    # The default name: a runtime folder of its own holds nothing else.
    WESTON_SOCKET="wayland-0"
    env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$WESTON_DIR" \
        weston --config="$WESTON_DIR/weston.ini" --backend=x11-backend.so --use-pixman --debug \
        --socket="$WESTON_SOCKET" --width="$1" --height="$2" --fullscreen \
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
    # Its log names the window of its output.
    WESTON_WINDOW="$(sed -n 's/.*x11 output .*window id \([0-9][0-9]*\).*/\1/p' "$WESTON_DIR/weston.log" | head -n 1)"
    [[ -n "$WESTON_WINDOW" ]] || fail "weston's log names no window: $(grep -m 3 'x11' "$WESTON_DIR/weston.log")"
    pt_log "weston: ${1}x${2} in X window $WESTON_WINDOW, socket $WESTON_SOCKET"
}

# weston_keys XDOTOOL-ARGS...: types on the compositor's window, which hands
# the keys to the window it has given the keyboard, the program's.
weston_keys() {
    timeout 20 xdotool windowactivate --sync "$WESTON_WINDOW" >/dev/null 2>&1 ||
        fail "could not give weston's window $WESTON_WINDOW the keyboard focus"
    xdotool "$@" || fail "xdotool $* failed"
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

# weston_steady_picture NAME LIMIT: takes the compositor's screenshots
# until two in a row, 0.7 s apart, are the same and show a picture rather
# than a flat colour; the last is NAME.
weston_steady_picture() {
    local name="$1" deadline=$((SECONDS + $2))
    weston_screenshot "$name"
    while :; do
        sleep 0.7
        program_running || fail "the program ended on Wayland (exit code $PT_EXIT)"
        cp "$PT_DIR/$name.png" "$PT_DIR/$name-before.png"
        weston_screenshot "$name"
        differing_pixels "$name-before" "$name"
        if ((PT_DIFF == 0)) && (($(picture_deviation "$name") >= 5)); then
            break
        fi
        ((SECONDS < deadline)) || fail "no steady picture on Wayland within $2 s ($PT_DIFF pixels still changing)"
    done
    rm -f "$PT_DIR/$name-before.png"
}
