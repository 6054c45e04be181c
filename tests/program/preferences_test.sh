#!/usr/bin/env bash
# The preferences window on the real program, with real keys and clicks:
#
# - Ctrl+, opens it, titled "Mavle Preferences", and the yard is held: the
#   status says it is paused; Esc closes it and the yard runs again, or
#   stays paused if it was;
# - the volume slider is heard at once in the program's sound output (SDL's
#   disk audio driver): a third of the way it is quieter than at the top,
#   and not silent; the mute silences it;
# - a key rebound with a click on the action and a key press, a key that
#   another action has refused, the capture given up with Esc, the defaults
#   restored, and Esc closing the window;
# - every choice made there is saved at once and holds after a restart: the
#   yard looks as a run with those options does, and the rebound key drives.
#
#   tests/program/preferences_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

readonly frame_bytes=4
readonly buffer_frames=512
sound_file="$PT_DIR/sound.raw"
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$sound_file"
conf="$XDG_CONFIG_HOME/Mavle/Mavle.conf"
prefs=""

written_frames() {
    local bytes
    bytes="$(stat -c %s "$sound_file" 2>/dev/null || echo 0)"
    echo $((bytes / frame_bytes))
}

wait_for_frames() {
    local until=$(($(written_frames) + $1)) deadline=$((SECONDS + 30))
    while (($(written_frames) < until)); do
        ((SECONDS < deadline)) || fail "the sound file stopped growing at $(written_frames) frames"
        sleep 0.1
    done
}

# The root mean square of both channels over the next half second, in
# steps of the 16-bit scale, once two buffers have passed since a change.
level_now() {
    local from
    wait_for_frames $((2 * buffer_frames))
    from="$(written_frames)"
    wait_for_frames $((48000 / 2))
    od -An -v -td2 -w4 -j $((from * frame_bytes)) -N $((48000 / 2 * frame_bytes)) "$sound_file" |
        awk 'NF == 2 { n += 2; sum += $1 * $1 + $2 * $2 } END { printf "%d\n", n ? sqrt(sum / n) : 0 }'
}

# The preferences window, once it shows; moved beside the program's window
# so that the screenshots of the yard see all of it.
open_preferences() {
    local deadline=$((SECONDS + 30))
    activate_window
    xdotool key ctrl+comma
    while :; do
        prefs="$(xdotool search --onlyvisible --name '^Mavle Preferences$' 2>/dev/null | head -n 1)"
        [[ -n "$prefs" ]] && break
        ((SECONDS < deadline)) || fail "Ctrl+, showed no window titled 'Mavle Preferences' within 30 s"
        sleep 0.3
    done
    read_geometry
    xdotool windowmove "$prefs" $((PT_WIN_X + PT_WIN_W + 20)) 0 || fail "could not move the preferences"
    timeout 20 xdotool windowactivate --sync "$prefs" >/dev/null 2>&1 ||
        fail "could not give the preferences the keyboard"
    sleep 0.5
}

preferences_shown() {
    [[ -n "$(xdotool search --onlyvisible --name '^Mavle Preferences$' 2>/dev/null)" ]]
}

# keys KEY...: typed into the preferences, one at a time.
keys() {
    local key
    for key in "$@"; do
        xdotool key "$key" || fail "xdotool could not type $key"
        sleep 0.3
    done
}

close_with_esc() {
    local deadline=$((SECONDS + 20))
    keys Escape
    while preferences_shown; do
        ((SECONDS < deadline)) || fail "Esc did not close the preferences"
        sleep 0.3
    done
}

# expect_conf LINE...: the settings hold each line, exactly.
expect_conf() {
    local line
    for line in "$@"; do
        grep -qxF -- "$line" "$conf" 2>/dev/null || fail "the settings do not hold '$line': $(cat "$conf" 2>/dev/null)"
    done
}

# A small window at the screen's corner leaves room for the preferences
# beside it.
start_small() {
    start_program "$@"
    restore_to_size 600 400
    xdotool windowmove "$PT_WINDOW" 0 0 || fail "could not move window $PT_WINDOW"
    activate_window
}

# What the choices made below must give after a restart: a run with the same
# options and the help hidden.
start_small --no-shadows --no-antialiasing --no-guide
wait_for_steady_picture with-help 60
hide_help with-help chosen-look
activate_window
xdotool key ctrl+q
expect_clean_exit 20 "Ctrl+Q" reference-run
rm -f "$conf"

# Opened, the yard is held; closed, it runs as it did.
start_small
wait_for_steady_picture running 60
open_preferences
wait_for_picture running CHANGED held 30
close_with_esc
wait_for_picture held CHANGED resumed 30
differing_pixels running resumed
((PT_DIFF == 0)) || fail "after Esc the yard is not as before the preferences: $PT_DIFF pixels differ"
# Paused before, it stays paused.
activate_window
xdotool key p
wait_for_picture resumed CHANGED paused 30
open_preferences
close_with_esc
sleep 1
wait_for_steady_picture still-paused 30
differing_pixels paused still-paused
((PT_DIFF == 0)) || fail "a yard paused before the preferences did not stay paused: $PT_DIFF pixels differ"
activate_window
xdotool key p
wait_for_picture still-paused CHANGED running-again 30

# The sound: the volume is heard at once, and the mute silences.
open_preferences
keys alt+s alt+v
top="$(level_now)"
keys Next Next Next Next Next Next Next
third="$(level_now)"
pt_log "the held yard's sound at volume 100: $top, at 30: $third"
((top > 0)) || fail "the held yard is silent at volume 100"
((third > 0)) || fail "volume 30 is silent"
((third * 10 < top * 6)) || fail "volume 30 is not quieter than 100: $third against $top"
expect_conf volume=30
keys alt+m
muted="$(level_now)"
((muted == 0)) || fail "the mute left a sound of level $muted"
keys alt+m
unmuted="$(level_now)"
((unmuted > 0)) || fail "the sound did not come back when the mute was undone"
expect_conf muted=false

# The picture: every choice off.
keys alt+p alt+d alt+e alt+u alt+h
sleep 1
expect_conf shadows=false antialiasing=false guide=false help=false

# The keys: a click on the chosen action (drive, the first), then K.
keys alt+k alt+a Home
xdotool windowactivate --sync "$prefs" >/dev/null 2>&1
screenshot_prefs() {
    timeout 30 import -window "$prefs" "$PT_DIR/$1.png" || fail "could not take a screenshot of the preferences"
}
screenshot_prefs keys-page
# The chosen row is the band of rows mostly in the selection's colour.
read -r prefs_w prefs_h < <(identify -format '%w %h\n' "$PT_DIR/keys-page.png")
band="$(convert "$PT_DIR/keys-page.png" -fuzz 12% -fill '#ff0000' -opaque '#308cc6' -fuzz 0 \
    -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' -colorspace gray -resize "1x${prefs_h}!" -depth 8 txt:- |
    awk -F'[,: ]+' '/^[0-9]/ { split($0, a, "gray\\("); g = a[2] + 0; if (g > 128) { if (lo == "") lo = $2; hi = $2 } }
        END { if (lo != "") print lo, hi - lo + 1 }')"
read -r band_y band_h <<<"$band"
[[ "$band_y" =~ ^[0-9]+$ && "$band_h" -gt 4 && "$band_h" -lt 60 ]] ||
    fail "found no chosen row on the keys' page: '$band'"
pt_log "the chosen row: $band_h pixels high at $band_y"
xdotool mousemove --window "$prefs" $((prefs_w / 4)) $((band_y + band_h / 2)) click 1
sleep 0.5
keys k
expect_conf drive=K@45

# A key that another action has is refused: H is the hook guide's.
screenshot_prefs before-refusal
keys Return h
expect_conf drive=K@45
screenshot_prefs refused
differing_pixels before-refusal refused
((PT_DIFF > 0)) || fail "refusing H showed no message"

# Esc gives up a capture and leaves the window open; Restore defaults.
keys Return Escape
preferences_shown || fail "Esc during a capture closed the preferences"
expect_conf drive=K@45
keys alt+r
sleep 0.5
if grep -q '^drive=' "$conf"; then
    fail "Restore defaults kept drive's key: $(cat "$conf")"
fi
# Bound again for the restart.
keys alt+a Home Return k
expect_conf drive=K@45
close_with_esc

# The yard runs with the new key: K drives, W no longer.
wait_for_steady_picture closed 30
hold_key w 1
wait_for_steady_picture after-w 30
differing_pixels closed after-w
((PT_DIFF == 0)) || fail "W still drives after drive was bound to K: $PT_DIFF pixels differ"
hold_key_until k after-w CHANGED "$(pixels_for 0.5)" after-k 20
activate_window
xdotool key ctrl+q
expect_clean_exit 20 "Ctrl+Q" first-run

# After a restart every choice holds.
cp "$conf" "$PT_DIR/saved.conf"
start_small
wait_for_steady_picture restarted 60
differing_pixels chosen-look restarted
((PT_DIFF == 0)) || fail "after a restart the yard does not look as chosen: $PT_DIFF pixels differ"
hold_key w 1
wait_for_steady_picture restarted-w 30
differing_pixels restarted restarted-w
((PT_DIFF == 0)) || fail "after a restart W drives again: $PT_DIFF pixels differ"
hold_key_until k restarted-w CHANGED "$(pixels_for 0.5)" restarted-k 20
expect_conf volume=30 muted=false drive=K@45
close_and_expect_clean_exit 20
pt_log "passed"
