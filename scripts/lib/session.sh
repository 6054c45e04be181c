# shellcheck shell=bash
# Shared by the scripts that drive the real program: re-running a script
# inside a private virtual X session (scripts/xsession.sh) and finding the
# program's window there. Sourced, not run:
#
#   source scripts/lib/session.sh
#
# It sets no shell options and defines only the functions below.

MAVLE_SESSION_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# in_xsession: true when this script is the copy that rerun_in_xsession
# started inside a virtual session (and that session has a display). The mark
# is consumed, so that the programs it starts do not inherit it.
in_xsession() {
    if [[ "${MAVLE_XSESSION_RERUN:-}" == 1 && -n "${DISPLAY:-}" ]]; then
        unset MAVLE_XSESSION_RERUN
        return 0
    fi
    return 1
}

# rerun_in_xsession SCRIPT [ARG...]: runs `bash SCRIPT ARG...` again inside
# a new virtual X session in place of this process (it does not return); the
# exit code is the script's. There, in_xsession is true.
rerun_in_xsession() {
    local script="$1"
    shift
    exec "$MAVLE_SESSION_REPO/scripts/xsession.sh" env MAVLE_XSESSION_RERUN=1 \
        bash "$script" "$@"
}

# wait_for_program_window PID SECONDS: waits while process PID runs until a
# visible window titled "Mavle" is shown, and prints its id. Returns 1 when
# the process ended first, 2 when no window appeared within SECONDS.
wait_for_program_window() {
    local pid="$1" deadline=$((SECONDS + $2)) window=""
    while :; do
        kill -0 "$pid" 2>/dev/null || return 1
        ((SECONDS < deadline)) || return 2
        window="$(xdotool search --onlyvisible --name '^Mavle$' 2>/dev/null | head -n 1 || true)"
        if [[ -n "$window" ]]; then
            echo "$window"
            return 0
        fi
        sleep 0.3
    done
}
