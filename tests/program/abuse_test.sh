#!/usr/bin/env bash
# The real program, abused from outside under a window manager: its window
# squeezed to 1 x 1, to a tall thin strip and a wide flat one, minimized and
# restored, resized many times in a row; ten thousand random key presses with
# their releases (letters, digits, modifiers, arrows, function keys, keys
# outside ASCII, auto-repeat); the keyboard taken away while W is held; the
# window closed while the crane moves with several keys held. Each case
# starts the program afresh and ends with closing its window: it must exit
# with code 0, print no sanitizer report and no warning of its own.
#
#   tests/program/abuse_test.sh PATH-TO-MAVLE
#
# Environment: MAVLE_ABUSE_SEED picks another sequence of random keys and
# sizes; MAVLE_ABUSE_KEYS the number of key presses (default 10000).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

for tool in wmctrl xset xmodmap xmessage; do
    command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing; run scripts/install-deps.sh"
done

seed="${MAVLE_ABUSE_SEED:-20261217}"
key_presses="${MAVLE_ABUSE_KEYS:-10000}"
pt_log "seed $seed, $key_presses key presses"

# Un-maximizes the window so that it can be given any size.
unmaximize() {
    wmctrl -i -r "$PT_WINDOW" -b remove,maximized_vert,maximized_horz ||
        fail "wmctrl could not un-maximize window $PT_WINDOW"
}

maximize() {
    wmctrl -i -r "$PT_WINDOW" -b add,maximized_vert,maximized_horz ||
        fail "wmctrl could not maximize window $PT_WINDOW"
}

# resize_to W H: asks for a client area of W x H, then lets a few frames run.
resize_to() {
    xdotool windowsize "$PT_WINDOW" "$1" "$2" || fail "xdotool could not resize window $PT_WINDOW to $1x$2"
    sleep 1
    program_running || fail "the program ended after its window was resized to $1x$2 (exit code $PT_EXIT)"
    read_geometry
    pt_log "asked for $1x$2, the client area is ${PT_WIN_W}x${PT_WIN_H}"
}

# expect_drawing NAME: the window fills the screen again and shows a picture
# of the yard, not a flat colour, of the window's size.
expect_drawing() {
    local name="$1" deadline size deviation
    deadline=$((SECONDS + 30))
    while :; do
        read_geometry
        ((PT_WIN_W == PT_SCREEN_W)) && break
        ((SECONDS < deadline)) || fail "$name: the window did not fill the screen's width again (${PT_WIN_W}x${PT_WIN_H})"
        sleep 0.3
    done
    wait_for_steady_picture "$name" 60
    size="$(identify -format '%wx%h' "$PT_DIR/$name.png")"
    [[ "$size" == "${PT_WIN_W}x${PT_WIN_H}" ]] ||
        fail "$name: the screenshot is $size, the window ${PT_WIN_W}x${PT_WIN_H}"
    deviation="$(picture_deviation "$name")"
    ((deviation >= 5)) || fail "$name: the picture is flat (grey standard deviation $deviation of 255)"
}

# expect_standing_still NAME [ALLOWED]: two pictures 1 s apart are the
# same, or differ in no more than ALLOWED pixels. Frames under way when the
# keys went may still land (with smoothed edges and shadows a software
# renderer takes a while over each), so there are tries for half a minute;
# a crane that keeps going never passes.
expect_standing_still() {
    local name="$1" allowed="${2:-0}" try
    for try in $(seq 30); do
        screenshot "$name-a"
        sleep 1
        screenshot "$name-b"
        differing_pixels "$name-a" "$name-b"
        ((PT_DIFF <= allowed)) && return 0
        pt_log "$name, try $try: $PT_DIFF pixels changed within 1 s"
    done
    fail "$name: the crane keeps moving although no key reaches it ($PT_DIFF pixels changed in 1 s)"
}

# --- Sizes: nothing, a strip, minimized, and a storm of resizes.
start_program
unmaximize
resize_to 1 1
resize_to 16 780
resize_to 1270 12
resize_to 3 3

pt_log "minimizing"
xdotool windowminimize --sync "$PT_WINDOW" 2>/dev/null || xdotool windowminimize "$PT_WINDOW" ||
    fail "xdotool could not minimize window $PT_WINDOW"
sleep 2
program_running || fail "the program ended while minimized (exit code $PT_EXIT)"
state="$(xprop -id "$PT_WINDOW" _NET_WM_STATE WM_STATE 2>/dev/null)"
[[ "$state" == *_NET_WM_STATE_HIDDEN* || "$state" == *Iconic* ]] ||
    fail "the window was not minimized: $state"
pt_log "restoring"
wmctrl -i -a "$PT_WINDOW" || fail "wmctrl could not restore window $PT_WINDOW"
sleep 1

pt_log "300 resizes in a row"
sizes="$(awk -v seed="$seed" 'BEGIN {
    srand(seed)
    for (i = 0; i < 300; i++)
        printf "%d %d\n", 1 + int(rand() * 1400), 1 + int(rand() * 900)
}')"
args=()
while read -r w h; do
    args+=(windowsize "$PT_WINDOW" "$w" "$h")
done <<<"$sizes"
xdotool "${args[@]}" || fail "xdotool could not resize window $PT_WINDOW"
for _ in 1 2 3 4 5 6 7 8 9 10; do
    maximize
    unmaximize
done
program_running || fail "the program ended during the resizes (exit code $PT_EXIT)"
maximize
activate_window
expect_drawing after-resizes
hold_key_until 2 after-resizes CHANGED "$(pixels_for 5)" front-after-resizes 30
close_and_expect_clean_exit 60 sizes

# --- Ten thousand random keys, with auto-repeat on.
start_program
xset r on
xset r rate 200 40
# Holding a key lets the server repeat it: W drives and Left is repeated too.
xdotool keydown w keydown Left
sleep 1.5
xdotool keyup Left keyup w
program_running || fail "the program ended while a key auto-repeated (exit code $PT_EXIT)"

# Keys held for a while, in any mix: letters, digits, modifiers, arrows,
# function keys, keys outside ASCII, locks and the compose key. Alt, Super
# and the like are only tapped: held, they would make other keys the window
# manager's shortcuts (Alt+F4 closes the window). Print is the window
# manager's too. The program's own commands are in the mix (F1, P, Ctrl+N,
# F11, Esc), all but Ctrl+Q, which would end it.
held_keys=(a b c d e f g h i j k l m n o p q r s t u v w x y z
    0 1 2 3 4 5 6 7 8 9 Shift_L Shift_R Control_L Control_R
    Left Right Up Down Home End Prior Next Insert Delete
    F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 F13 F24 F35
    space Return Escape Tab BackSpace KP_Add KP_Enter KP_7
    eacute adiaeresis ssharp Cyrillic_a Cyrillic_zhe Greek_alpha
    EuroSign Caps_Lock Num_Lock Multi_key)
tapped_keys=(Alt_L Alt_R Super_L Super_R Meta_L ISO_Level3_Shift)

# Keys that the server's keymap lacks get spare key codes of their own, once.
# Otherwise xdotool would map each of them for a moment per event, and every
# such change makes the window manager grab all its shortcuts afresh: ten
# thousand of them keep it busy for minutes, deaf to a close request.
bind_missing_keys() {
    local table key code exprs=() free=()
    table="$(xmodmap -pke)" || fail "xmodmap cannot read the keymap"
    read -r -a free <<<"$(awk '$1 == "keycode" && NF == 3 && $2 > 8 { printf "%s ", $2 }' <<<"$table")"
    for key in "$@"; do
        grep -qE "= (.* )?$key( |\$)" <<<"$table" && continue
        ((${#free[@]} > 0)) || fail "no spare key code left for $key"
        code="${free[0]}"
        free=("${free[@]:1}")
        exprs+=(-e "keycode $code = $key")
    done
    if ((${#exprs[@]} > 0)); then
        xmodmap "${exprs[@]}" || fail "xmodmap could not bind ${exprs[*]}"
        pt_log "bound $((${#exprs[@]} / 2)) keys that the keymap lacked"
    fi
}
bind_missing_keys "${held_keys[@]}" "${tapped_keys[@]}"

# The storm, one xdotool call per output line.
batches="$(awk -v seed="$seed" -v total="$key_presses" -v held_keys="${held_keys[*]}" \
    -v tapped_keys="${tapped_keys[*]}" '
function emit(word) {
    line = line " " word
    if (++events >= 400) {
        print line
        line = ""
        events = 0
    }
}
function press(k) { emit("keydown --delay 0 " k) }
function release(k) { emit("keyup --delay 0 " k) }
BEGIN {
    srand(seed + 1)
    n = split(held_keys, keys, " ")
    t = split(tapped_keys, taps, " ")
    held = 0
    presses = 0
    while (presses < total) {
        if (held > 0 && (held >= 6 || rand() < 0.45)) {
            i = 1 + int(rand() * held)
            release(down[i])
            isdown[down[i]] = 0
            down[i] = down[held]
            held--
        } else if (rand() < 0.03) {
            k = taps[1 + int(rand() * t)]
            press(k)
            release(k)
            presses++
        } else {
            k = keys[1 + int(rand() * n)]
            if (isdown[k])
                continue
            # Ctrl+Q quits, as it should; the storm goes on.
            if (k == "q" && (isdown["Control_L"] || isdown["Control_R"]))
                continue
            press(k)
            isdown[k] = 1
            down[++held] = k
            presses++
        }
    }
    while (held > 0)
        release(down[held--])
    if (line != "")
        print line
}')"
activate_window
screenshot before-keys
calls=0
while read -r -a args; do
    [[ ${#args[@]} -gt 0 ]] || continue
    xdotool "${args[@]}" || fail "xdotool failed on call $calls of the key storm"
    calls=$((calls + 1))
    if ((calls % 10 == 0)); then
        program_running || fail "the program ended during the key storm (exit code $PT_EXIT)"
    fi
done <<<"$batches"
pt_log "$key_presses key presses and their releases sent in $calls calls"
program_running || fail "the program ended during the key storm (exit code $PT_EXIT)"
screenshot after-keys
differing_pixels before-keys after-keys
((PT_DIFF > 0)) || fail "the key storm changed nothing in the picture: did the keys reach the program?"
# No key is left held, so the crane stands still. The storm may have left
# the help shown and a round running, whose time ticks in the panel: a
# change of its digits is let pass, a crane in motion changes far more.
expect_standing_still after-keys "$(pixels_for 0.05)"
# And it still listens: in a new yard, which runs even if the storm left
# the yard paused, 2 brings the front camera after 1 the overview. The
# clock may tick meanwhile, so the pictures are not waited on to stand
# still.
activate_window
xdotool key ctrl+n
xdotool key 1
sleep 2
screenshot keys-overview
activate_window
xdotool key 2
deadline=$((SECONDS + 30))
while :; do
    sleep 0.4
    screenshot keys-front
    differing_pixels keys-overview keys-front
    ((PT_DIFF > $(pixels_for 5))) && break
    ((SECONDS < deadline)) || fail "after the key storm, 2 did not change the picture within 30 s ($PT_DIFF pixels differ)"
done
pt_log "after the key storm, 2 changed $PT_DIFF pixels"
close_and_expect_clean_exit 60 keys

# --- The keyboard taken away while W is held: the crane stops. A is held
# too, so that the crane drives in a circle and stays in the picture for as
# long as it keeps going. The help is hidden, so that the round's time does
# not tick in the picture: the storm may have left it hidden or shown in the
# settings, which this run starts without.
rm -f "$XDG_CONFIG_HOME/Mavle/Mavle.conf"
start_program
hide_help first no-help
activate_window
xdotool keydown w keydown a
sleep 0.5
screenshot driving-a
sleep 1
screenshot driving-b
differing_pixels driving-a driving-b
((PT_DIFF > 0)) || fail "holding W and A did not move the crane"
xmessage -geometry 240x60+20+20 -name mavle-abuse-other 'another window' >/dev/null 2>&1 </dev/null &
other_pid=$!
trap 'status=$?; kill "$other_pid" 2>/dev/null; (exit $status); pt_cleanup' EXIT
other=""
deadline=$((SECONDS + 30))
while [[ -z "$other" ]]; do
    ((SECONDS < deadline)) || fail "the second window did not appear within 30 s"
    other="$(xdotool search --onlyvisible --classname "^mavle-abuse-other$" 2>/dev/null | head -n 1)"
    [[ -n "$other" ]] || sleep 0.2
done
wmctrl -i -a "$other" || fail "wmctrl could not activate the second window"
deadline=$((SECONDS + 20))
while [[ "$(xdotool getactivewindow 2>/dev/null)" != "$other" ]]; do
    ((SECONDS < deadline)) || fail "the second window did not become active"
    sleep 0.2
done
pt_log "the keyboard went to window $other with W and A held"
# A frame that ran before the focus moved may still land.
sleep 0.5
expect_standing_still focus-moved
xdotool keyup a keyup w
kill "$other_pid" 2>/dev/null
wait "$other_pid" 2>/dev/null
trap pt_cleanup EXIT
# Back on Mavle, W's release went elsewhere: still nothing moves.
activate_window
sleep 0.5
expect_standing_still focus-back
close_and_expect_clean_exit 60 focus

# --- Closed while the crane drives, slews, steers and raises its jib.
start_program
activate_window
xdotool keydown w keydown q keydown a keydown t
sleep 1.5
close_and_expect_clean_exit 60 close-while-moving
xdotool keyup w keyup q keyup a keyup t

pt_log "passed"
