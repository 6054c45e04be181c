#!/usr/bin/env bash
# mavle --gl-info tells what OpenGL the program finds, one "Name: value"
# line each, and exits without opening a window: on a display with a usable
# GL, with one too old for the program (it still says what there is), and
# with none (it says no context could be made, and exits with 1). How the
# edges would be smoothed and whether there would be shadows follow the
# command line over the saved settings, as the run would.
#
#   tests/program/gl_info_test.sh PATH-TO-MAVLE
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
program_test_begin "$0" "$@"

# Settings that keep the shadows and the smoothing off, as the README and
# the manual tell people to write them.
off_config="$PT_DIR/off-config"
mkdir -p "$off_config/Mavle"
printf '[General]\nshadows=false\nantialiasing=false\n' >"$off_config/Mavle/Mavle.conf"
on_rows='^Antialiasing: +multisampling, 4 samples$;^Shadows: +on, 4 cascades of 2048 x 2048$'
on_rows+=';^Moving picture: +multisampling, 4 samples while its frames keep within their time, else off$'
on_rows+=';^Still picture: +refined, 16 jittered samples a pixel$'
off_rows='^Antialiasing: +off$;^Shadows: +off$;^Moving picture: +off$;^Still picture: +as it moves$'

# CASE|ENVIRONMENT|ARGUMENTS|EXIT CODE|LINES STANDARD OUTPUT MUST HOLD
# (regular expressions, separated by ;)|WHAT STANDARD ERROR MUST SAY
# On a software renderer the edges take 4 samples.
cases=(
    "usable GL|-|-|0|^OpenGL version: +[2-9]\.[0-9].*Mesa;^OpenGL renderer: +llvmpipe;^OpenGL vendor: +.;^GLSL version: +[1-9]\.[0-9];^Platform: +xcb\$;$on_rows|"
    "options off|-|--no-shadows --no-antialiasing|0|^OpenGL renderer: +llvmpipe;$off_rows|"
    "shadows off|-|--no-shadows|0|^Antialiasing: +multisampling, 4 samples\$;^Shadows: +off\$|"
    "antialiasing off|-|--no-antialiasing|0|^Antialiasing: +off\$;^Shadows: +on, 4 cascades of 2048 x 2048\$|"
    "settings off|XDG_CONFIG_HOME=$off_config|-|0|$off_rows|"
    "settings off, reset for the run|XDG_CONFIG_HOME=$off_config|--reset-settings|0|$on_rows|"
    "GL 1.1|MESA_GL_VERSION_OVERRIDE=1.1 MESA_GLSL_VERSION_OVERRIDE=110|-|0|^OpenGL version: +1\.1 ;^OpenGL renderer: +llvmpipe;^GLSL version: +none\$;^Platform: +xcb\$;^Shadows: +unavailable on this OpenGL\$|"
    "no GL|QT_XCB_GL_INTEGRATION=none|-|1||^OpenGL: no context could be made on xcb\$"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name environment arguments code lines said <<<"$row"
    [[ "$environment" == - ]] && environment=""
    [[ "$arguments" == - ]] && arguments=""
    # shellcheck disable=SC2086 # the environment and the arguments are split on purpose
    env $environment timeout 60 "$PT_BINARY" --gl-info $arguments >"$PT_DIR/out.txt" 2>"$PT_DIR/err.txt" </dev/null
    status=$?
    out="$(cat "$PT_DIR/out.txt")"
    err="$(cat "$PT_DIR/err.txt")"
    ((status != 124)) || fail "$name: mavle --gl-info $arguments still runs after 60 s"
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
