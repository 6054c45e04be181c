#!/usr/bin/env bash
# The player's choices on the real program, with real keys: F1 hides the key
# help and H the hook guide, Ctrl+Q quits, and the next start shows the yard
# as it was left; nothing is written while the yard merely runs. An option
# of the command line holds for its run only, and --reset-settings starts
# from the defaults and forgets. Bad settings (a corrupt file, a value of the
# wrong type, a folder that cannot be written) never stop the program: it
# starts with the defaults for what they spoil and says so in one line.
#
#   tests/program/settings_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

conf="$XDG_CONFIG_HOME/Mavle/Mavle.conf"

# quit_program NAME: Ctrl+Q, then a clean exit.
quit_program() {
    activate_window
    xdotool key ctrl+q
    expect_clean_exit 20 "Ctrl+Q" "$1"
}

# expect_picture REF NAME: the program's first picture is REF's, exactly.
expect_picture() {
    differing_pixels "$1" first
    ((PT_DIFF == 0)) || fail "$2: $PT_DIFF pixels of the first picture differ from $1"
    cp "$PT_DIR/first.png" "$PT_DIR/$2.png"
    pt_log "$2: the first picture is $1's"
}

# A first run hides the help and the guide and mutes the sound with real
# keys.
start_program
cp "$PT_DIR/first.png" "$PT_DIR/defaults.png"
activate_window
xdotool key F1
wait_for_picture defaults CHANGED no-help 30
xdotool key h
wait_for_picture no-help CHANGED hidden 30
xdotool key m
sleep 1
quit_program first-run
[[ -f "$conf" ]] || fail "no settings at $conf after F1, H and M"
grep -qx 'help=false' "$conf" && grep -qx 'guide=false' "$conf" && grep -qx 'muted=true' "$conf" ||
    fail "the settings do not hold the hidden help and guide and the muted sound: $(cat "$conf")"

# The next run starts with them hidden, and writes nothing while it runs.
start_program
expect_picture hidden restarted
written="$(stat -c %y "$conf")"
hold_key w 1
hold_key q 1
wait_for_steady_picture driven 30
[[ "$(stat -c %y "$conf")" == "$written" ]] || fail "the settings were written while the crane only moved"
quit_program second-run

# An option of the command line holds for its run only, also once the
# player changes something else: F1 is kept, the guide saved as shown stays
# so, and neither the shadows nor the smoothing are written off.
sed -i 's/^guide=false$/guide=true/' "$conf"
start_program --no-guide --no-shadows --no-antialiasing
differing_pixels hidden first
((PT_DIFF > 0)) || fail "--no-shadows and --no-antialiasing left the picture as it was"
cp "$PT_DIR/first.png" "$PT_DIR/options.png"
activate_window
xdotool key F1
wait_for_picture options CHANGED options-help 30
quit_program options-run
grep -qx 'help=true' "$conf" || fail "F1 in a run with options was not kept: $(cat "$conf")"
grep -qx 'guide=true' "$conf" || fail "--no-guide was saved: $(cat "$conf")"
if grep -qE '^(shadows|antialiasing)=' "$conf"; then
    fail "--no-shadows or --no-antialiasing was saved: $(cat "$conf")"
fi

# --reset-settings: the defaults, and nothing kept of what was saved.
start_program --reset-settings
expect_picture defaults reset
quit_program reset-run
if [[ -f "$conf" ]] && grep -q . "$conf"; then
    fail "--reset-settings left settings behind: $(cat "$conf")"
fi

# Bad settings: the program starts, with the defaults for what they spoil,
# and says so in one line; what can be read still counts.
PT_ALLOWED_OUTPUT+=('^Cannot read the settings in .*; starting with the defaults\.$'
    '^Ignored the settings .* in .*, which hold no usable value; using the defaults for them\.$'
    '^Cannot save the settings in .*; the choices of this run will not be remembered\.$')
# expect_one_warning NAME PATTERN: the run's output holds exactly one line,
# which matches PATTERN.
expect_one_warning() {
    local lines
    lines="$(grep -v -E '^qt\.qpa\.|^QStandardPaths: .*XDG_RUNTIME_DIR' "$PT_DIR/$1.log")"
    [[ "$(grep -c . <<<"$lines")" -eq 1 && "$lines" =~ $2 ]] ||
        fail "$1: expected one line matching '$2', the program printed: $lines"
    pt_log "$1: $lines"
}
printf 'guide=false\n[Gen\x89PNG\r\n\x1a\n\x00\x00help=\xff' >"$conf"
start_program
expect_picture defaults corrupt-file
quit_program corrupt-file
expect_one_warning corrupt-file "^Cannot read the settings in $conf"

printf '[General]\nhelp=false\nfullScreen=a, b\nguide=12\n' >"$conf"
start_program
expect_picture no-help wrong-type
quit_program wrong-type
expect_one_warning wrong-type "^Ignored the settings fullScreen, guide in $conf"

# In German, as LANGUAGE=de asks: the warning, and the window. Hidden, the
# help leaves the hook's distance on the yard, now in German words; once H
# hides that too, the picture is the English one's to the pixel.
PT_ALLOWED_OUTPUT+=('^Die Einstellungen .* in .* haben keinen brauchbaren Wert und wurden übergangen; für sie gelten die Standardwerte\.$')
printf '[General]\nhelp=false\nfullScreen=a, b\nguide=12\n' >"$conf"
LANGUAGE=de start_program
differing_pixels no-help first
((PT_DIFF > 0)) || fail "LANGUAGE=de: the hook's distance shows in English"
cp "$PT_DIR/first.png" "$PT_DIR/german.png"
activate_window
xdotool key h
wait_for_picture german CHANGED german-hidden 30
differing_pixels hidden german-hidden
((PT_DIFF == 0)) || fail "LANGUAGE=de: without the hook's distance, $PT_DIFF pixels differ from the English picture"
quit_program german
expect_one_warning german "^Die Einstellungen fullScreen, guide in $conf haben keinen brauchbaren Wert"

# A configuration folder that cannot be written: a read-only filesystem of
# its own (permissions do not stop root). The choice is not remembered, and
# the program runs on.
readonly_config="$PT_DIR/readonly-config"
mkdir -p "$readonly_config"
if ! mount -t tmpfs -o ro,size=64k tmpfs "$readonly_config" 2>"$PT_DIR/mount.log"; then
    [[ "${MAVLE_TEST_NO_SKIP:-}" != 1 ]] || fail "cannot mount a read-only folder: $(cat "$PT_DIR/mount.log")"
    pt_log "skipped the read-only folder: cannot mount one ($(cat "$PT_DIR/mount.log"))"
else
    trap 'umount -l "$readonly_config" 2>/dev/null; pt_cleanup' EXIT
    XDG_CONFIG_HOME="$readonly_config" start_program
    activate_window
    xdotool key F1
    wait_for_picture first CHANGED read-only-no-help 30
    xdotool key h
    wait_for_picture read-only-no-help CHANGED read-only-hidden 30
    program_running || fail "the program ended after a change it could not save"
    quit_program read-only-folder
    expect_one_warning read-only-folder "^Cannot save the settings in $readonly_config/Mavle/Mavle.conf"
    umount -l "$readonly_config"
fi
pt_log "passed"
