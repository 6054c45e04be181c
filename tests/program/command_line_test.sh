#!/usr/bin/env bash
# The program's command line, as a user types it: --help prints the usage and
# the key table and --version the name and version, both without a display
# and without opening a window; a mistyped option or a stray argument is an
# error with a non-zero exit code; Qt's own options still reach Qt.
#
#   tests/program/command_line_test.sh PATH-TO-MAVLE VERSION
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

[[ $# -ge 2 ]] || fail "usage: $0 PATH-TO-MAVLE VERSION"
version="$2"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# Qt ends with abort() when it cannot start its platform: no core files.
ulimit -c 0

# run_without_display ARGS...: runs the program with no display of any kind
# in its environment, in English unless LANGUAGE_WANTED names a language;
# sets OUT, ERR and CODE.
OUT=""
ERR=""
CODE=0
LANGUAGE_WANTED=""
run_without_display() {
    # The shell's own note on a program killed by a signal goes nowhere.
    {
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY -u LC_ALL -u LC_MESSAGES \
            LANGUAGE="$LANGUAGE_WANTED" LANG=C.UTF-8 timeout 30 "$PT_BINARY" "$@" >"$PT_DIR/out.txt" 2>"$PT_DIR/err.txt" </dev/null
    } 2>/dev/null
    CODE=$?
    OUT="$(cat "$PT_DIR/out.txt")"
    ERR="$(cat "$PT_DIR/err.txt")"
    ((CODE != 124)) || fail "mavle $*: still running after 30 s"
}

# The key table as the program declares it: one "KEYS|ACTION" line per row.
key_rows="$(grep -o 'QT_TRANSLATE_NOOP("Controls", "[^"]*"), QT_TRANSLATE_NOOP("Controls", "[^"]*")' \
    "$repo/scene/InputTable.h" | sed -E 's/.*"Controls", "([^"]*)"\), .*"Controls", "([^"]*)"\)$/\1|\2/')"
(($(grep -c . <<<"$key_rows") >= 5)) || fail "could not read the key table from scene/InputTable.h: '$key_rows'"

# Help: usage, the options and every row of the key table, on standard
# output; exit code 0. Without a display a program that went on to open its
# window would end with Qt's complaint instead.
for help in --help -h -help --help-all; do
    run_without_display "$help"
    ((CODE == 0)) || fail "mavle $help: exit code $CODE, expected 0; stderr: $ERR"
    [[ -z "$ERR" ]] || fail "mavle $help: printed on standard error: $ERR"
    grep -q '^Usage: .*mavle \[options\]$' <<<"$OUT" || fail "mavle $help: no usage line in: $OUT"
    for option in '-h, --help' '-v, --version' '--no-antialiasing' '--record <FILE>' '--replay <FILE>' \
        '--replay-best <N>'; do
        grep -qF -- "$option" <<<"$OUT" || fail "mavle $help: the option '$option' is not listed: $OUT"
    done
    while IFS='|' read -r keys action; do
        grep -qE "^ +$(sed 's/[][\.*^$/+?(){}|]/\\&/g' <<<"$keys") +$(sed 's/[][\.*^$/+?(){}|]/\\&/g' <<<"$action")\$" <<<"$OUT" ||
            fail "mavle $help: the key table lacks the row '$keys: $action': $OUT"
    done <<<"$key_rows"
done
# Qt's own options are listed only by --help-all.
run_without_display --help
if grep -q -- '--platform' <<<"$OUT"; then
    fail "mavle --help lists Qt's own options: $OUT"
fi
run_without_display --help-all
grep -q -- '--platform <name' <<<"$OUT" || fail "mavle --help-all does not list -platform: $OUT"
pt_log "help: the usage and all $(grep -c . <<<"$key_rows") keys, exit code 0"

# Version: the name and the project's version, alone on standard output.
for option in --version -v; do
    run_without_display "$option"
    ((CODE == 0)) || fail "mavle $option: exit code $CODE, expected 0; stderr: $ERR"
    [[ "$OUT" == "Mavle $version" ]] || fail "mavle $option printed '$OUT', expected 'Mavle $version'"
    [[ -z "$ERR" ]] || fail "mavle $option: printed on standard error: $ERR"
done
pt_log "version: Mavle $version"

# Mistakes: an error naming what was wrong on standard error, nothing on
# standard output, a non-zero exit code, and no attempt to start. The last
# is a Qt option written in a form Qt itself would pass over.
mistakes=(
    "--bogus|'bogus'"
    "-x|'x'"
    "--help=full|'--help'"
    "yard.txt|'yard.txt'"
    "--platform=wayland|'-platform'"
    "-platform xcb extra|'extra'"
)
for row in "${mistakes[@]}"; do
    arguments="${row%%|*}"
    named="${row#*|}"
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_without_display $arguments
    ((CODE != 0)) || fail "mavle $arguments: exit code 0, expected an error"
    [[ -z "$OUT" ]] || fail "mavle $arguments: printed on standard output: $OUT"
    grep -qF -- "$named" <<<"$ERR" || fail "mavle $arguments: the error does not name $named: $ERR"
    grep -qF -- '--help' <<<"$ERR" || fail "mavle $arguments: the error does not point to --help: $ERR"
    if grep -q 'qt.qpa\|platform plugin' <<<"$ERR"; then
        fail "mavle $arguments: the program tried to start: $ERR"
    fi
    pt_log "mavle $arguments: exit code $CODE, $(head -n 1 <<<"$ERR")"
done

# In German, as LANGUAGE=de asks: the help with Qt's own words and every
# row of the key table as the translation words it, a mistake, and the
# missing display. The German of a text is read from translations/mavle_de.ts.
german() {
    awk -v want="<source>$1</source>" '
        index($0, want) { found = 1; next }
        found && /<translation>/ { sub(/.*<translation>/, ""); sub(/<\/translation>.*/, ""); print; exit }' \
        "$repo/translations/mavle_de.ts" | sed 's/&apos;/'"'"'/g; s/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g'
}
LANGUAGE_WANTED=de
run_without_display --help
((CODE == 0)) || fail "LANGUAGE=de mavle --help: exit code $CODE, expected 0; stderr: $ERR"
for line in '^Aufruf: .*mavle \[Optionen\]$' '^Optionen:$' '^Tasten:$' 'Startet ohne Hakenlot'; do
    grep -qE "$line" <<<"$OUT" || fail "LANGUAGE=de mavle --help: no line like '$line' in: $OUT"
done
rows=0
while IFS='|' read -r keys action; do
    keys="$(german "$keys")"
    action="$(german "$action")"
    [[ -n "$keys" && -n "$action" ]] || fail "no German for a row of the key table"
    grep -qE "^ +$(sed 's/[][\.*^$/+?(){}|]/\\&/g' <<<"$keys") +$(sed 's/[][\.*^$/+?(){}|]/\\&/g' <<<"$action")\$" <<<"$OUT" ||
        fail "LANGUAGE=de mavle --help: the key table lacks the row '$keys: $action': $OUT"
    rows=$((rows + 1))
done <<<"$key_rows"
grep -qE '^ +Strg\+Q +Beenden$' <<<"$OUT" || fail "LANGUAGE=de mavle --help: no 'Strg+Q  Beenden': $OUT"
run_without_display --bogus
grep -qF "Unbekannte Option 'bogus'" <<<"$ERR" || fail "LANGUAGE=de mavle --bogus: not in German: $ERR"
grep -qF "Mehr dazu mit „" <<<"$ERR" || fail "LANGUAGE=de mavle --bogus: not in German: $ERR"
run_without_display
grep -qF 'Mavle braucht eine grafische Arbeitsumgebung' <<<"$ERR" ||
    fail "LANGUAGE=de mavle without a display: not in German: $ERR"
LANGUAGE_WANTED=""
pt_log "German: the help with its $rows keys, a mistake and the missing display"

# Qt's own options pass through to Qt: asked for a platform that does not
# exist, Qt itself says so (and gives up). Options and their values in every
# form Qt reads them.
passed_to_qt=(
    '-platform nonexistent'
    '--platform nonexistent'
    '-style fusion -platform nonexistent'
    '-style=fusion -reverse -platform nonexistent'
    '-qwindowtitle Other -platform nonexistent'
)
for arguments in "${passed_to_qt[@]}"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_without_display $arguments
    grep -qF 'platform plugin "nonexistent"' <<<"$ERR" ||
        fail "mavle $arguments: Qt did not see its options (exit code $CODE): $ERR"
    ((CODE != 0)) || fail "mavle $arguments: exit code 0 without a platform"
done
pt_log "Qt's own options reach Qt"

# And for real: with no display in its environment, the program opens its
# window on the display that -display names.
wrapper="$PT_DIR/mavle-with-qt-options"
printf '#!/bin/sh\nexec env -u DISPLAY "%s" -platform xcb -display "%s" "$@"\n' "$PT_BINARY" "$DISPLAY" >"$wrapper"
chmod +x "$wrapper"
PT_BINARY="$wrapper"
start_program
close_and_expect_clean_exit 20
pt_log "passed"
