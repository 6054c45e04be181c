#!/usr/bin/env bash
# Without a usable OpenGL the program says so once and ends: on a display
# with no GL at all, and on one whose GL is too old for the shaders. Each
# time one message on standard error, naming what is needed and what was
# found, and the same in a dialog; once the dialog is dismissed with Return,
# the program ends with exit code 1 within a few seconds.
#
#   tests/program/gl_failure_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

needed='it needs OpenGL 2.1 with GLSL 1.20'
dialog_title='^Mavle: no usable OpenGL$'

# CASE|ENVIRONMENT|WHAT THE MESSAGE MUST SAY WAS FOUND (a regular expression)
cases=(
    'no GL|QT_XCB_GL_INTEGRATION=none|Found: no OpenGL context'
    'GL 1.1|MESA_GL_VERSION_OVERRIDE=1.1 MESA_GLSL_VERSION_OVERRIDE=110|Found: OpenGL 1\.1 .*renderer llvmpipe.*do not compile or link'
)

for row in "${cases[@]}"; do
    IFS='|' read -r name environment found <<<"$row"
    log="$PT_DIR/$name.err"
    # shellcheck disable=SC2086 # the environment is split on purpose
    env $environment "$PT_BINARY" >"$PT_DIR/$name.out" 2>"$log" </dev/null &
    PT_PID=$!
    pt_log "$name: started with $environment (pid $PT_PID)"

    dialog=""
    deadline=$((SECONDS + 60))
    while [[ -z "$dialog" ]]; do
        program_running || fail "$name: the program ended (exit code $PT_EXIT) before showing the dialog: $(cat "$log")"
        ((SECONDS < deadline)) || fail "$name: no dialog within 60 s; standard error: $(head -c 600 "$log")"
        dialog="$(xdotool search --onlyvisible --name "$dialog_title" 2>/dev/null | head -n 1)"
        [[ -n "$dialog" ]] || sleep 0.3
    done
    # The dialog waits for the user: the program is still there a moment
    # later, and has said it once.
    sleep 2
    program_running || fail "$name: the program ended before the dialog was dismissed (exit code $PT_EXIT)"
    count="$(grep -c -F "$needed" "$log")"
    ((count == 1)) || fail "$name: the message is on standard error $count times, expected once: $(head -c 600 "$log")"
    grep -qE "$found" "$log" || fail "$name: the message does not say what was found ('$found'): $(cat "$log")"
    pt_log "$name: $(grep -F -A1 "$needed" "$log" | tail -n 1)"

    timeout 20 xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 ||
        timeout 20 xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 ||
        fail "$name: could not give the dialog the keyboard"
    xdotool key Return
    deadline=$((SECONDS + 10))
    while program_running; do
        ((SECONDS < deadline)) || fail "$name: the program still runs 10 s after the dialog was dismissed"
        sleep 0.2
    done
    ((PT_EXIT == 1)) || fail "$name: exit code $PT_EXIT, expected 1; standard error: $(cat "$log")"

    # Said once and not repeated: the message, and at most a line of Qt's
    # own about the missing GL.
    count="$(grep -c -F "$needed" "$log")"
    lines="$(grep -c . "$log")"
    ((count == 1 && lines <= 3)) ||
        fail "$name: standard error has $lines lines, the message $count times; expected it once: $(head -c 1000 "$log")"
    [[ ! -s "$PT_DIR/$name.out" ]] || fail "$name: printed on standard output: $(head -c 300 "$PT_DIR/$name.out")"
    pt_log "$name: dialog dismissed, exit code 1, $lines lines on standard error"
done
pt_log "passed"
