# Shared by the out-of-process tests of the program. Each test script sources
# this file and calls
#
#   program_test_begin "$0" "$@"
#
# first: the script then runs again inside its own private X session (see
# scripts/xsession.sh), with the built program's path as its first argument.
# Then start_program starts the program and finds its window; the helpers
# below take screenshots of it, compare and measure them and type on it.
# A failed check ends the test at once with a message that gives the numbers
# seen; the screenshots are kept for a look when a test fails.
#
# All the waits are polls with generous limits: the program is drawn by a
# software renderer and the tests run in parallel on small machines.

set -u

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/session.sh"

PT_NAME=""
PT_DIR=""
PT_BINARY=""
PT_PID=""
PT_WINDOW=""
PT_FAILED=""
PT_SCREEN_W=0
PT_SCREEN_H=0
PT_WIN_X=0
PT_WIN_Y=0
PT_WIN_W=0
PT_WIN_H=0
PT_PIXELS=0
# Where the program keeps its settings and saves its pictures in a test.
PT_PICTURES=""

# A comparison counts pixels whose colours differ by more than this.
PT_FUZZ="3%"

pt_log() {
    echo "[$PT_NAME] $*"
}

fail() {
    PT_FAILED=1
    echo "[$PT_NAME] FAIL: $*" >&2
    exit 1
}

# stop_process PID: asks a process that this script started to end, gives
# it up to 5 s, then kills it. Nothing for an empty PID or one already gone.
stop_process() {
    local pid="$1"
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
    fi
    [[ -z "$pid" ]] || wait "$pid" 2>/dev/null
    return 0
}

pt_cleanup() {
    local status=$?
    stop_process "$PT_PID"
    if [[ -n "$PT_DIR" && -d "$PT_DIR" ]]; then
        if [[ -n "$PT_FAILED" || $status -ne 0 ]]; then
            if [[ -s "$PT_DIR/program.log" ]]; then
                echo "[$PT_NAME] --- program output (last lines)" >&2
                tail -n 30 "$PT_DIR/program.log" >&2
            fi
            echo "[$PT_NAME] screenshots kept in $PT_DIR" >&2
        else
            rm -rf "$PT_DIR"
        fi
    fi
}

program_test_begin() {
    local script="$1"
    shift
    PT_NAME="$(basename "$script" .sh)"
    in_xsession || rerun_in_xsession "$script" "$@"

    if [[ $# -lt 1 ]]; then
        echo "usage: $script PATH-TO-MAVLE" >&2
        exit 2
    fi
    PT_BINARY="$1"
    [[ -x "$PT_BINARY" ]] || fail "the program '$PT_BINARY' is not an executable file"
    for tool in xdotool xwininfo xprop import convert compare od awk timeout; do
        command -v "$tool" >/dev/null 2>&1 ||
            fail "'$tool' is missing; run scripts/install-deps.sh"
    done

    PT_DIR="$(mktemp -d "${TMPDIR:-/tmp}/mavle-$PT_NAME.XXXXXX")"
    trap pt_cleanup EXIT
    # The program keeps the player's choices and saves pictures: each test
    # starts from the defaults, and nothing reaches the user's own folders.
    export XDG_CONFIG_HOME="$PT_DIR/config"
    # The best rounds, kept as records in the data folder, likewise.
    export XDG_DATA_HOME="$PT_DIR/data"
    PT_PICTURES="$PT_DIR/pictures"
    mkdir -p "$XDG_CONFIG_HOME" "$PT_PICTURES"
    echo "XDG_PICTURES_DIR=\"$PT_PICTURES\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
    # The program plays sound through SDL; a test machine may have no sound
    # card or server, so unless a test chooses another driver, SDL's dummy
    # one takes the sound and plays it nowhere.
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
    trap 'exit 143' TERM
    trap 'exit 130' INT

    read -r PT_SCREEN_W PT_SCREEN_H < <(xwininfo -root |
        awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }')
    pt_log "display $DISPLAY, screen ${PT_SCREEN_W}x${PT_SCREEN_H}"
}

# Starts the program and waits until its window is shown and a first
# picture stands still in it.
# start_program [ARG...]: the arguments go to the program.
start_program() {
    "$PT_BINARY" "$@" >"$PT_DIR/program.log" 2>&1 </dev/null &
    PT_PID=$!
    pt_log "started $PT_BINARY (pid $PT_PID)"

    PT_WINDOW="$(wait_for_program_window "$PT_PID" 90)"
    case $? in
    1)
        program_running
        fail "the program ended before showing a window (exit code $PT_EXIT)"
        ;;
    2) fail "no visible window titled 'Mavle' within 90 s" ;;
    esac
    pt_log "window $PT_WINDOW"
    activate_window
    # Until the first frame is drawn the window may show a flat background
    # that stands still just as well.
    local deviation picture_deadline=$((SECONDS + 120))
    while :; do
        wait_for_steady_picture first 90
        deviation="$(picture_deviation first)"
        ((deviation >= 5)) && break
        ((SECONDS < picture_deadline)) ||
            fail "within 120 s the window showed no picture, only a flat colour (grey standard deviation $deviation of 255)"
        sleep 1
    done
    PT_PIXELS="$(identify -format '%[fx:w*h]' "$PT_DIR/first.png" 2>/dev/null)"
    [[ "$PT_PIXELS" =~ ^[0-9]+$ && "$PT_PIXELS" -gt 0 ]] ||
        fail "cannot read the size of the first screenshot ('$PT_PIXELS')"
}

# True while the program runs; once it has ended, PT_EXIT holds its exit code.
PT_EXIT=""
program_running() {
    [[ -n "$PT_PID" ]] || return 1
    if kill -0 "$PT_PID" 2>/dev/null; then
        return 0
    fi
    wait "$PT_PID" 2>/dev/null
    PT_EXIT=$?
    PT_PID=""
    return 1
}

# Reads the client area's place and size into PT_WIN_X/Y/W/H.
read_geometry() {
    local info
    info="$(xwininfo -id "$PT_WINDOW" 2>/dev/null)" || fail "xwininfo cannot read window $PT_WINDOW"
    PT_WIN_X="$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")"
    PT_WIN_Y="$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")"
    PT_WIN_W="$(awk '/^ *Width:/ { print $2 }' <<<"$info")"
    PT_WIN_H="$(awk '/^ *Height:/ { print $2 }' <<<"$info")"
}

# Gives the window the keyboard, as a click on it would.
activate_window() {
    local active
    active="$(xdotool getactivewindow 2>/dev/null)"
    if [[ "$active" != "$PT_WINDOW" ]]; then
        timeout 20 xdotool windowactivate --sync "$PT_WINDOW" >/dev/null 2>&1 ||
            timeout 20 xdotool windowfocus --sync "$PT_WINDOW" >/dev/null 2>&1 ||
            fail "could not give window $PT_WINDOW the keyboard focus"
    fi
}

# screenshot NAME: the window's client area, to $PT_DIR/NAME.png.
screenshot() {
    program_running || fail "the program ended unexpectedly (exit code $PT_EXIT)"
    local file="$PT_DIR/$1.png" try
    for try in 1 2 3; do
        if timeout 30 import -window "$PT_WINDOW" "$file" 2>"$PT_DIR/import.log"; then
            return 0
        fi
        sleep 0.5
    done
    fail "could not take a screenshot of window $PT_WINDOW: $(head -c 300 "$PT_DIR/import.log")"
}

# picture_deviation NAME: the standard deviation of the screenshot's grey
# levels, 0 to 255; 0 for a picture of one flat colour.
picture_deviation() {
    local out
    out="$(convert "$PT_DIR/$1.png" -colorspace gray -format '%[fx:int(255*standard_deviation)]' info: 2>/dev/null)"
    [[ "$out" =~ ^[0-9]+$ ]] || out=0
    echo "$out"
}

# differing_pixels A B: sets PT_DIFF to how many pixels of two screenshots
# differ.
PT_DIFF=0
differing_pixels() {
    local out status
    out="$(compare -metric AE -fuzz "$PT_FUZZ" "$PT_DIR/$1.png" "$PT_DIR/$2.png" null: 2>&1)"
    status=$?
    if [[ $status -gt 1 && "$out" == *"widths or heights differ"* ]]; then
        # The window changed its size in between: all of it changed.
        PT_DIFF=$((1 << 30))
        return
    fi
    out="$(awk 'NR == 1 { printf "%d", $1 + 0 }' <<<"$out")"
    if [[ $status -gt 1 || ! "$out" =~ ^[0-9]+$ ]]; then
        fail "could not compare $1.png and $2.png (status $status): $out"
    fi
    PT_DIFF="$out"
}

# pixels_for PERCENT: that share of the window's picture, in pixels.
pixels_for() {
    awk -v n="$PT_PIXELS" -v p="$1" 'BEGIN { printf "%d\n", n * p / 100 }'
}

# wait_for_steady_picture NAME LIMIT: takes screenshots until two in a row,
# 0.7 s apart, are the same; the last is NAME.
wait_for_steady_picture() {
    local name="$1" limit="$2" deadline diff
    deadline=$((SECONDS + limit))
    screenshot "$name"
    while :; do
        sleep 0.7
        cp "$PT_DIR/$name.png" "$PT_DIR/$name-before.png"
        screenshot "$name"
        differing_pixels "$name-before" "$name"
        diff="$PT_DIFF"
        [[ "$diff" -eq 0 ]] && break
        ((SECONDS < deadline)) ||
            fail "the picture did not settle within $limit s ($diff pixels still changing)"
    done
    rm -f "$PT_DIR/$name-before.png"
}

# hold_key_until KEY REF CHANGED|SAME MIN-PIXELS|MAX-PIXELS NAME LIMIT
# Holds KEY down until the picture differs from screenshot REF in more than
# MIN pixels (CHANGED), or in no more than MAX pixels (SAME), then lets go and
# waits for the picture to settle; it is saved as NAME. Holding the key rather
# than tapping it lets a slow frame still see it.
hold_key_until() {
    local key="$1" ref="$2" mode="$3" bound="$4" name="$5" limit="$6" deadline diff reached=""
    activate_window
    xdotool keydown "$key"
    deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        sleep 0.4
        screenshot "$name"
        differing_pixels "$ref" "$name"
        diff="$PT_DIFF"
        if [[ "$mode" == CHANGED && "$diff" -gt "$bound" ]] ||
            [[ "$mode" == SAME && "$diff" -le "$bound" ]]; then
            reached=1
            break
        fi
    done
    xdotool keyup "$key"
    if [[ -z "$reached" ]]; then
        if [[ "$mode" == CHANGED ]]; then
            fail "holding '$key' for $limit s did not change the picture: $diff pixels differ from $ref, more than $bound expected"
        else
            fail "holding '$key' for $limit s did not bring back picture $ref: $diff pixels differ, at most $bound allowed"
        fi
    fi
    wait_for_steady_picture "$name" 30
    pt_log "key $key: $diff pixels differ from $ref ($mode, bound $bound)"
}

# Reads where the view's picture lies in the client area into PT_VIEW_X/Y/
# W/H: the native window that the picture is drawn in, the largest child of
# the program's window; the whole client area if it has none.
PT_VIEW_X=0
PT_VIEW_Y=0
PT_VIEW_W=0
PT_VIEW_H=0
read_view_geometry() {
    local child
    read_geometry
    child="$(xwininfo -id "$PT_WINDOW" -tree 2>/dev/null |
        awk '$1 ~ /^0x/ && match($0, /[0-9]+x[0-9]+[+-][0-9]+[+-][0-9]+/) {
            split(substr($0, RSTART, RLENGTH), g, /[x+]/)
            if (g[1] * g[2] > best) { best = g[1] * g[2]; print g[1], g[2], g[3], g[4] }
        }' | tail -n 1)"
    if [[ -n "$child" ]]; then
        read -r PT_VIEW_W PT_VIEW_H PT_VIEW_X PT_VIEW_Y <<<"$child"
    else
        PT_VIEW_X=0
        PT_VIEW_Y=0
        PT_VIEW_W="$PT_WIN_W"
        PT_VIEW_H="$PT_WIN_H"
    fi
}

# view_part SHOT NAME: the view's picture out of a screenshot of the window,
# as NAME.
view_part() {
    read_view_geometry
    crop "$1" "${PT_VIEW_W}x${PT_VIEW_H}+${PT_VIEW_X}+${PT_VIEW_Y}" "$2"
}

# render_reference NAME CAMERA STAGE [SHADER]: draws the yard offscreen with
# the program's own code (the YardRender tool in PT_RENDER) at the view's
# present size, to $PT_DIR/NAME.png; STAGE is fresh or crushed, SHADER
# reference (default) or program. The rectangles where the parked car and the
# compactor appear, and where the car is at that stage, are read into
# PT_CAR_RECT, PT_COMPACTOR_RECT and PT_CAR_NOW_RECT, as ImageMagick
# geometries (WxH+X+Y).
PT_RENDER=""
PT_CAR_RECT=""
PT_COMPACTOR_RECT=""
PT_CAR_NOW_RECT=""
render_reference() {
    local name="$1" camera="$2" stage="$3" shader="${4:-reference}" out kind x y w h
    [[ -x "$PT_RENDER" ]] || fail "the offscreen renderer '$PT_RENDER' is not an executable file"
    read_view_geometry
    out="$(timeout 120 "$PT_RENDER" "$PT_VIEW_W" "$PT_VIEW_H" "$camera" "$stage" "$shader" \
        "$PT_DIR/$name.png" 2>"$PT_DIR/render.log")" ||
        fail "the offscreen renderer failed: $(head -c 300 "$PT_DIR/render.log")"
    while read -r kind x y w h; do
        case "$kind" in
        car) PT_CAR_RECT="${w}x${h}+${x}+${y}" ;;
        compactor) PT_COMPACTOR_RECT="${w}x${h}+${x}+${y}" ;;
        car-now) PT_CAR_NOW_RECT="${w}x${h}+${x}+${y}" ;;
        esac
    done <<<"$out"
    [[ -n "$PT_CAR_RECT" && -n "$PT_COMPACTOR_RECT" && -n "$PT_CAR_NOW_RECT" ]] || fail "the offscreen renderer printed no rectangles: $out"
}

# crop SHOT GEOMETRY NAME: the part GEOMETRY (WxH+X+Y) of a picture, as NAME.
crop() {
    convert "$PT_DIR/$1.png" -crop "$2" +repage "$PT_DIR/$3.png" ||
        fail "could not crop $2 out of $1.png"
}

# differing_share A B: sets PT_DIFF as differing_pixels does, and PT_SHARE
# to it in tenths of a percent of the pictures' pixels.
PT_SHARE=0
differing_share() {
    local total
    differing_pixels "$1" "$2"
    total="$(identify -format '%[fx:w*h]' "$PT_DIR/$1.png" 2>/dev/null)"
    [[ "$total" =~ ^[0-9]+$ && "$total" -gt 0 ]] || fail "cannot read the size of $1.png"
    PT_SHARE=$((PT_DIFF * 1000 / total))
}

# region_stats SHOT X% Y% W% H%: for a rectangle given in percent of the
# picture, prints "R G B BLACK YELLOW GREY TOTAL": the mean colour (0-255)
# and how many of its pixels are black (every channel at most 6), yellow
# (red and green alike and bright, blue far below them) and mid grey (the
# channels alike, 40 to 200).
region_stats() {
    local file="$PT_DIR/$1.png" geometry
    geometry="$(identify -format '%w %h' "$file" | awk -v x="$2" -v y="$3" -v w="$4" -v h="$5" '{
        printf "%dx%d+%d+%d", $1 * w / 100, $2 * h / 100, $1 * x / 100, $2 * y / 100 }')"
    convert "$file" -crop "$geometry" +repage -depth 8 rgb:- | od -An -v -tu1 -w3 |
        awk '
        NF == 3 {
            r = $1; g = $2; b = $3
            n++; sr += r; sg += g; sb += b
            if (r <= 6 && g <= 6 && b <= 6) black++
            if (r >= 80 && g >= 80 && 2 * b < g && 2 * b < r && \
                r - g < 0.35 * r && g - r < 0.35 * g) yellow++
            hi = r; if (g > hi) hi = g; if (b > hi) hi = b
            lo = r; if (g < lo) lo = g; if (b < lo) lo = b
            if (lo >= 40 && hi <= 200 && hi - lo <= 12) grey++
        }
        END {
            if (n == 0) n = 1
            printf "%d %d %d %d %d %d %d\n", sr / n, sg / n, sb / n, black, yellow, grey, n
        }'
}

# What the program may print: messages of Qt's own platform plugin about the
# X server it runs on (an X error provoked by a window resized to nothing, a
# keymap changed on the fly), which carry its "qt.qpa." categories, and its
# note on the session's runtime folder. Each is an extended regular
# expression for a whole line.
PT_ALLOWED_OUTPUT=(
    '^qt\.qpa\.[a-z.]+: .*'
    '^QStandardPaths: .*XDG_RUNTIME_DIR.*'
)

# check_output NAME: the program's output so far holds no sanitizer report
# and no line beyond the allowed ones, so a warning of its own (a GL error, a
# Qt warning about the view) fails the test; the output is kept as NAME.log.
check_output() {
    local name="$1" log="$PT_DIR/$1.log" line pattern allowed
    cp "$PT_DIR/program.log" "$log"
    if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer' "$log"; then
        grep -E -A 12 'ERROR: |runtime error:' "$log" | head -n 40 >&2
        fail "$name: the program printed a sanitizer report (see above)"
    fi
    while IFS= read -r line; do
        [[ -z "$line" ]] && continue
        allowed=""
        for pattern in "${PT_ALLOWED_OUTPUT[@]}"; do
            if [[ "$line" =~ $pattern ]]; then
                allowed=1
                break
            fi
        done
        [[ -n "$allowed" ]] || fail "$name: the program printed: $line"
    done <"$log"
    pt_log "$name: $(grep -c . "$log") allowed line(s) of output"
}

# close_and_expect_clean_exit [LIMIT [NAME]]: closes the window as its close
# button would (through the window manager) and waits for the program to
# end; its exit code must be 0 and its output clean (check_output NAME).
# Every program test ends each run of the program with it.
close_and_expect_clean_exit() {
    local limit="${1:-20}" name="${2:-program-output}"
    pt_log "closing the window through the window manager"
    if command -v wmctrl >/dev/null 2>&1; then
        wmctrl -i -c "$PT_WINDOW" || fail "wmctrl could not close window $PT_WINDOW"
    else
        activate_window
        xdotool key alt+F4
    fi
    expect_clean_exit "$limit" "its window was closed" "$name"
}

# expect_clean_exit LIMIT WHAT NAME: once the program has been told to end
# (WHAT says how, for the messages), waits up to LIMIT s for it to end; its
# exit code must be 0 and its output clean (check_output NAME).
expect_clean_exit() {
    local limit="$1" what="$2" name="$3" deadline
    deadline=$((SECONDS + limit))
    while program_running; do
        ((SECONDS < deadline)) || fail "the program still runs $limit s after $what"
        sleep 0.2
    done
    [[ "$PT_EXIT" -eq 0 ]] || fail "the program ended with exit code $PT_EXIT after $what"
    pt_log "the program ended with exit code 0 after $what"
    check_output "$name"
}

# The program shows its key help at start. hide_help SHOT NAME: one tap of
# F1 hides it (held, a slow program could take the key's auto-repeat for a
# second press and show it again); waits until the picture differs from SHOT
# (taken with the help shown) and stands still again, as NAME.
hide_help() {
    local shot="$1" name="$2" bound deadline
    bound="$(pixels_for 0.5)"
    activate_window
    xdotool key F1 || fail "xdotool could not tap F1"
    deadline=$((SECONDS + 30))
    while :; do
        sleep 0.4
        screenshot "$name"
        differing_pixels "$shot" "$name"
        ((PT_DIFF > bound)) && break
        ((SECONDS < deadline)) || fail "F1 did not hide the key help: $PT_DIFF pixels differ from $shot"
    done
    wait_for_steady_picture "$name" 30
    differing_pixels "$shot" "$name"
    ((PT_DIFF > bound)) || fail "the key help came back after F1: $PT_DIFF pixels differ from $shot"
    pt_log "F1: $PT_DIFF pixels differ from $shot"
}

# wait_for_picture REF CHANGED|SAME NAME LIMIT: takes screenshots until one
# differs from REF (CHANGED) or equals it (SAME), then waits for the
# picture to settle; it is saved as NAME.
wait_for_picture() {
    local ref="$1" mode="$2" name="$3" limit="$4" deadline
    deadline=$((SECONDS + limit))
    while :; do
        screenshot "$name"
        differing_pixels "$ref" "$name"
        if [[ "$mode" == CHANGED && "$PT_DIFF" -gt 0 ]] || [[ "$mode" == SAME && "$PT_DIFF" -eq 0 ]]; then
            break
        fi
        ((SECONDS < deadline)) || {
            [[ "$mode" == CHANGED ]] && fail "$name: the picture did not change from $ref within $limit s"
            fail "$name: the picture did not come back to $ref within $limit s ($PT_DIFF pixels differ)"
        }
        sleep 0.3
    done
    wait_for_steady_picture "$name" 30
    differing_pixels "$ref" "$name"
    pt_log "$name: $PT_DIFF pixels differ from $ref"
}

# hold_key KEY SECONDS: holds KEY for that long, then waits a moment. One
# xdotool call times both events, so no process start falls between them.
hold_key() {
    activate_window
    xdotool keydown "$1" sleep "$2" keyup "$1" || fail "xdotool could not hold $1"
    sleep 0.3
    program_running || fail "the program ended while $1 was held (exit code $PT_EXIT)"
}

# restore_to_size WIDTH HEIGHT: takes the window out of maximized and gives
# it that size, so that frames stay short under a software renderer.
restore_to_size() {
    local width="$1" height="$2" deadline
    command -v wmctrl >/dev/null 2>&1 || fail "'wmctrl' is missing; run scripts/install-deps.sh"
    wmctrl -i -r "$PT_WINDOW" -b remove,maximized_vert,maximized_horz ||
        fail "wmctrl could not un-maximize window $PT_WINDOW"
    xdotool windowsize "$PT_WINDOW" "$width" "$height" || fail "xdotool could not resize window $PT_WINDOW"
    deadline=$((SECONDS + 30))
    while :; do
        read_geometry
        ((PT_WIN_W == width && PT_WIN_H == height)) && break
        ((SECONDS < deadline)) || fail "the window did not take the size ${width}x${height} (${PT_WIN_W}x${PT_WIN_H})"
        sleep 0.3
    done
}

# hook_the_car: with real keys, from a fresh yard, brings the hook to the
# car's roof and lifts the car with it: 2 ahead, jib up 52 degrees, slew 82,
# the boom forward through the roof and back a little, the jib down 10. The
# arm turns 50 degrees a second, the crane drives 2.5; the boom's sweep
# crosses the roof's pick-up sphere wherever the holds end, so the timing
# of a loaded machine does not matter. Then slewing by 154 degrees in all
# sets the car down in the compactor.
hook_the_car() {
    hold_key w 0.8
    hold_key t 1.04
    hold_key e 1.64
    hold_key f 0.62
    hold_key r 0.08
    hold_key g 0.2
}

# wait_for_saved_picture KEYS: waits up to 30 s for the pictures that KEYS
# (a key just sent) saved into the Pictures folder, and puts them into the
# array saved.
wait_for_saved_picture() {
    local deadline=$((SECONDS + 30))
    while :; do
        saved=("$PT_PICTURES"/Mavle\ *.png)
        [[ -f "${saved[0]}" ]] && break
        ((SECONDS < deadline)) || fail "$1 saved no picture into $PT_PICTURES within 30 s: $(ls -A "$PT_PICTURES")"
        sleep 0.3
    done
}
