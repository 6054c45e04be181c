#!/usr/bin/env bash
# Without any audio device the program says so in one line, with SDL's
# reason, runs its yard silent, and ends as always. `--audio-info` tells the
# same and exits with 1; with a device it prints what it found and exits with
# 0. `--no-sound` opens nothing and says nothing.
#
#   tests/program/no_sound_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

# A driver SDL does not have: the same as no sound card and no server.
export SDL_AUDIODRIVER=nonexistent
readonly no_sound_line="No sound: Audio target 'nonexistent' not available. The game runs silent."

info="$("$PT_BINARY" --audio-info 2>"$PT_DIR/info.err")"
status=$?
((status == 1)) || fail "--audio-info without a device ended with $status, 1 expected"
[[ "$(cat "$PT_DIR/info.err")" == "No sound: Audio target 'nonexistent' not available." ]] ||
    fail "--audio-info without a device said: $(cat "$PT_DIR/info.err")"
grep -q '^Audio driver: *none$' <<<"$info" || fail "--audio-info without a device printed: $info"

# Where ALSA finds no sound card, its library prints a dozen lines of its
# own while SDL tries it; only the program's one line may reach the user.
if ! SDL_AUDIODRIVER=alsa "$PT_BINARY" --audio-info >/dev/null 2>"$PT_DIR/alsa.err"; then
    lines="$(grep -c . "$PT_DIR/alsa.err")"
    ((lines == 1)) || fail "without a card, --audio-info through ALSA printed $lines lines: $(head -c 600 "$PT_DIR/alsa.err")"
    pt_log "ALSA finds no card: $(cat "$PT_DIR/alsa.err")"
else
    pt_log "ALSA finds a card here: its lines without one are not tried"
fi

info="$(SDL_AUDIODRIVER=dummy "$PT_BINARY" --audio-info 2>"$PT_DIR/info.err")"
status=$?
((status == 0)) || fail "--audio-info with SDL's dummy device ended with $status: $(cat "$PT_DIR/info.err")"
grep -q '^Audio driver: *dummy$' <<<"$info" || fail "--audio-info did not name the dummy driver: $info"
grep -q '^Audio output: *48000 Hz, stereo, 16-bit, 1024 frames a buffer$' <<<"$info" ||
    fail "--audio-info did not tell the output's format: $info"

# The yard runs: the crane slews under Q. The help is hidden first, and
# stays hidden in the next run, so that the round's time does not tick in
# the pictures.
start_program
hide_help first no-help
hold_key_until q no-help CHANGED "$(pixels_for 0.5)" slewed 30
lines="$(grep -c . "$PT_DIR/program.log")"
grep -qxF "$no_sound_line" "$PT_DIR/program.log" || fail "the program did not say there is no sound: $(head -c 500 "$PT_DIR/program.log")"
((lines == 1)) || fail "the program printed $lines lines, one expected: $(head -c 800 "$PT_DIR/program.log")"
PT_ALLOWED_OUTPUT+=("^$(sed 's/[.]/[.]/g' <<<"$no_sound_line")\$")
close_and_expect_clean_exit 20 no-device

# --no-sound: not even the line.
start_program --no-sound
hold_key_until q first CHANGED "$(pixels_for 0.5)" slewed-quietly 30
close_and_expect_clean_exit 20 no-sound
[[ ! -s "$PT_DIR/program.log" ]] || fail "with --no-sound the program printed: $(head -c 500 "$PT_DIR/program.log")"
pt_log "passed"
