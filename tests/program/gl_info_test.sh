#!/usr/bin/env bash
# mavle --gl-info tells what OpenGL the program finds, one "Name: value"
# line each, and exits without opening a window: on a display with a usable
# GL, with one too old for the program (it still says what there is), and
# with none (it says no context could be made, and exits with 1).
#
#   tests/program/gl_info_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

# CASE|ENVIRONMENT|EXIT CODE|LINES STANDARD OUTPUT MUST HOLD (regular
# expressions, separated by ;)|WHAT STANDARD ERROR MUST SAY
cases=(
    'usable GL|-|0|^OpenGL version: +[2-9]\.[0-9].*Mesa;^OpenGL renderer: +llvmpipe;^OpenGL vendor: +.;^GLSL version: +[1-9]\.[0-9];^Platform: +xcb$;^Shadows: +on, 1024 x 1024 map$|'
    'GL 1.1|MESA_GL_VERSION_OVERRIDE=1.1 MESA_GLSL_VERSION_OVERRIDE=110|0|^OpenGL version: +1\.1 ;^OpenGL renderer: +llvmpipe;^GLSL version: +none$;^Platform: +xcb$;^Shadows: +unavailable on this OpenGL$|'
    'no GL|QT_XCB_GL_INTEGRATION=none|1||^OpenGL: no context could be made on xcb$'
)
for row in "${cases[@]}"; do
    IFS='|' read -r name environment code lines said <<<"$row"
    [[ "$environment" == - ]] && environment=""
    # shellcheck disable=SC2086 # the environment is split on purpose
    env $environment timeout 60 "$PT_BINARY" --gl-info >"$PT_DIR/out.txt" 2>"$PT_DIR/err.txt" </dev/null
    status=$?
    out="$(cat "$PT_DIR/out.txt")"
    err="$(cat "$PT_DIR/err.txt")"
    ((status != 124)) || fail "$name: mavle --gl-info still runs after 60 s"
    ((status == code)) || fail "$name: exit code $status, expected $code; standard error: $err"
    # Every line is a name and its value.
    if [[ -n "$out" ]] && grep -vqE '^[A-Za-z][A-Za-z ]*: +[^ ]' <<<"$out"; then
        fail "$name: a line is not 'Name: value': $out"
    fi
    IFS=';' read -r -a wanted <<<"$lines"
    for line in "${wanted[@]}"; do
        grep -qE "$line" <<<"$out" || fail "$name: no line matches '$line' in: $out"
    done
    ((${#wanted[@]} > 0)) || [[ -z "$out" ]] || fail "$name: printed on standard output: $out"
    if [[ -n "$said" ]]; then
        grep -qE "$said" <<<"$err" || fail "$name: standard error does not say '$said': $err"
    else
        [[ -z "$err" ]] || fail "$name: printed on standard error: $err"
    fi
    pt_log "$name: exit code $status; $(tr '\n' ';' <<<"$out$err")"
done
# It opened no window.
if xdotool search --name '^Mavle$' >/dev/null 2>&1; then
    fail "a window titled Mavle was left on the display"
fi
pt_log "passed"
