#!/usr/bin/env bash
# With no display at all the program says in one line that it needs a
# graphical desktop and what it tried, and ends with exit code 1, before Qt
# would abort (a core dump, exit code 134); --help, --version and --gl-info
# keep their word. A platform that needs no display still starts.
#
#   tests/program/no_display_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

message='^Mavle needs a graphical desktop and found none: it tried '
x11='X11 (DISPLAY is not set)'
wayland='Wayland (WAYLAND_DISPLAY is not set, and there is no wayland-0 in XDG_RUNTIME_DIR)'
# A runtime folder of its own, with no Wayland socket in it.
runtime="$PT_DIR/runtime"
mkdir -m 700 "$runtime"
# Where a core file would land.
work="$PT_DIR/work"
mkdir "$work"
ulimit -c unlimited 2>/dev/null || true

# run_without_display ENVIRONMENT ARGS...: runs the program with no display
# of any kind, with the extra environment (a word of NAME=VALUE pairs, or
# -); sets OUT, ERR and CODE.
OUT=""
ERR=""
CODE=0
run_without_display() {
    local environment="$1"
    shift
    [[ "$environment" == - ]] && environment=""
    {
        # shellcheck disable=SC2086 # the environment is split on purpose
        (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XAUTHORITY \
            XDG_RUNTIME_DIR="$runtime" $environment \
            timeout 30 "$PT_BINARY" "$@" >"$PT_DIR/out.txt" 2>"$PT_DIR/err.txt" </dev/null)
    } 2>/dev/null
    CODE=$?
    OUT="$(cat "$PT_DIR/out.txt")"
    ERR="$(cat "$PT_DIR/err.txt")"
    ((CODE != 124)) || fail "mavle $*: still running after 30 s"
}

# ENVIRONMENT|ARGUMENTS|WHAT IT MUST SAY IT TRIED
cases=(
    "-||$x11 and $wayland."
    "-|-style fusion|$x11 and $wayland."
    "-|--gl-info|$x11 and $wayland."
    "-|-platform xcb|$x11."
    "QT_QPA_PLATFORM=xcb||$x11."
    "QT_QPA_PLATFORM=wayland||$wayland."
    "QT_QPA_PLATFORM=wayland;xcb||$wayland and $x11."
)
for row in "${cases[@]}"; do
    IFS='|' read -r environment arguments tried <<<"$row"
    what="mavle $arguments (environment: $environment)"
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_without_display "$environment" $arguments
    ((CODE == 1)) || fail "$what: exit code $CODE, expected 1; standard error: $ERR"
    [[ -z "$OUT" ]] || fail "$what: printed on standard output: $OUT"
    (($(grep -c . <<<"$ERR") == 1)) || fail "$what: expected one line on standard error, saw: $ERR"
    grep -qE "$message" <<<"$ERR" || fail "$what: not the message wanted: $ERR"
    [[ "$ERR" == *"tried $tried" ]] || fail "$what: does not say it tried $tried: $ERR"
    cores="$(find "$work" -name 'core*' | wc -l)"
    ((cores == 0)) || fail "$what: left a core file"
    pt_log "$what: exit code 1, $ERR"
done

# Help and version need no display.
run_without_display - --version
((CODE == 0)) && [[ "$OUT" == "Mavle "* ]] || fail "mavle --version without a display: exit code $CODE, '$OUT' $ERR"
run_without_display - --help
((CODE == 0)) && grep -q -- '--gl-info' <<<"$OUT" || fail "mavle --help without a display: exit code $CODE, $ERR"
pt_log "--help and --version answer without a display"

# A platform that needs no display is Qt's business: the offscreen one has
# no OpenGL here, so the program reports that instead, and a -display on
# the command line lets Qt look for itself.
run_without_display QT_QPA_PLATFORM=offscreen
grep -q 'graphical desktop' <<<"$ERR" && fail "offscreen: the program asked for a desktop: $ERR"
grep -qF 'it needs OpenGL 2.1' <<<"$ERR" || fail "offscreen: the program did not reach its OpenGL (exit code $CODE): $ERR"
pt_log "offscreen: exit code $CODE, $(head -n 1 <<<"$ERR")"
run_without_display "XAUTHORITY=${XAUTHORITY:-}" --gl-info -display "$DISPLAY"
((CODE == 0)) && grep -q '^OpenGL version: ' <<<"$OUT" ||
    fail "mavle --gl-info -display $DISPLAY: exit code $CODE, '$OUT' $ERR"
pt_log "-display: --gl-info found $(grep '^OpenGL renderer' <<<"$OUT")"
pt_log "passed"
