#!/usr/bin/env bash
# Runs a command inside a private virtual X session: its own Xvfb server
# (1280x800, 24 bit, GLX) with openbox as the window manager, so that windows
# are decorated and maximized as on a desktop, and nothing touches the
# screen the caller may be sitting at.
#
#   scripts/xsession.sh COMMAND [ARG...]
#
# The command runs with DISPLAY and XAUTHORITY set for the new server,
# LIBGL_ALWAYS_SOFTWARE=1 and QT_QPA_PLATFORM=xcb. The server and the window
# manager are always stopped afterwards, and the command's exit code is passed
# through (128+N if the session itself was stopped by signal N).
#
# Environment: MAVLE_XSESSION_SCREEN overrides the screen (default 1280x800x24).
set -u

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

for tool in Xvfb openbox xprop xauth; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "xsession: '$tool' is missing; run scripts/install-deps.sh" >&2
        exit 127
    fi
done

screen="${MAVLE_XSESSION_SCREEN:-1280x800x24}"
session_dir="$(mktemp -d "${TMPDIR:-/tmp}/mavle-xsession.XXXXXX")"
xvfb_pid=""
wm_pid=""
cmd_pid=""

cleanup() {
    local pid
    for pid in "$cmd_pid" "$wm_pid" "$xvfb_pid"; do
        [[ -n "$pid" ]] && kill -TERM "$pid" 2>/dev/null
    done
    for pid in "$cmd_pid" "$wm_pid" "$xvfb_pid"; do
        [[ -z "$pid" ]] && continue
        # Give each a moment to go, then make sure.
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$session_dir"
}

on_signal() {
    local code=$1
    trap - EXIT
    cleanup
    exit "$code"
}
trap cleanup EXIT
trap 'on_signal 129' HUP
trap 'on_signal 130' INT
trap 'on_signal 143' TERM

fail() {
    echo "xsession: $*" >&2
    for log in "$session_dir"/xvfb.log "$session_dir"/openbox.log; do
        if [[ -s "$log" ]]; then
            echo "--- ${log##*/}" >&2
            tail -n 20 "$log" >&2
        fi
    done
    exit 1
}

# A fresh cookie: only clients holding it may connect to the server.
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
server_auth="$session_dir/server.xauth"
client_auth="$session_dir/client.xauth"
xauth -q -f "$server_auth" add :0 . "$cookie" 2>/dev/null ||
    fail "could not write the server's authority file"

# The server picks a free display number itself and writes it to fd 3 once
# it accepts connections.
Xvfb -displayfd 3 -screen 0 "$screen" +extension GLX -nolisten tcp \
    -auth "$server_auth" -noreset \
    3>"$session_dir/display" >"$session_dir/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!

display_number=""
for _ in $(seq 1 300); do
    display_number="$(tr -dc '0-9' <"$session_dir/display" 2>/dev/null)"
    [[ -n "$display_number" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb exited at start"
    sleep 0.1
done
[[ -n "$display_number" ]] || fail "Xvfb did not report a display within 30 s"

export DISPLAY=":$display_number"
export XAUTHORITY="$client_auth"
xauth -q -f "$client_auth" add "$DISPLAY" . "$cookie" 2>/dev/null ||
    fail "could not write the client's authority file"

export LIBGL_ALWAYS_SOFTWARE=1
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# openbox and Qt look for their settings under HOME.
if [[ -z "${HOME:-}" ]]; then
    export HOME="$session_dir"
fi
if [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR:-}" ]]; then
    mkdir -m 700 "$session_dir/runtime"
    export XDG_RUNTIME_DIR="$session_dir/runtime"
fi

openbox --sm-disable >"$session_dir/openbox.log" 2>&1 </dev/null &
wm_pid=$!

# The window manager owns the screen once it has set its check window.
wm_ready=""
for _ in $(seq 1 300); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        wm_ready=1
        break
    fi
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox exited at start"
    sleep 0.1
done
[[ -n "$wm_ready" ]] || fail "openbox did not take the screen within 30 s"

# In the background, so that a signal to the session is handled at once;
# standard input stays the caller's, if it has one.
if [[ -e /dev/stdin ]]; then
    "$@" <&0 &
else
    "$@" </dev/null &
fi
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=""
exit "$status"
