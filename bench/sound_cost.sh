#!/usr/bin/env bash
# What the sound costs the real program: its audio thread's share of a core,
# and the whole process's CPU a second, with sound (SDL's dummy driver, which
# takes the buffers in real time and plays them nowhere) and with
# --no-sound, in turns, while every motor of the crane works: W, Q, F and T
# held, so that the crane drives, slews and moves its boom and jib (the
# engine, the slewing motor and the hydraulics all sound) and every frame is
# drawn. BM_MixBuffer times the mixer alone with every sound of the yard.
#
#   bench/sound_cost.sh [--binary B] [--seconds S] [--runs N]
#
# The program's window is as it starts (maximized on the session's screen).
# Prints one line a run and mode, then the medians.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=build/mavle
seconds=10
runs=3
while [[ $# -gt 0 ]]; do
    case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "sound_cost: unknown argument $1" >&2; exit 2 ;;
    esac
done
if [[ -z "${DISPLAY:-}" ]]; then
    exec scripts/xsession.sh bash "$0" --binary "$binary" --seconds "$seconds" --runs "$runs"
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/mavle-sound-cost.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
# The rounds' records stay out of the user's data folder.
export XDG_DATA_HOME="$work/data"
hz="$(getconf CLK_TCK)"

# Ticks of user and system time of a process or one of its threads.
ticks() {
    awk '{ print $14 + $15 }' "$1/stat"
}

# The SDL audio thread of a process, or nothing.
audio_thread() {
    local task
    for task in /proc/"$1"/task/*; do
        [[ "$(cat "$task/comm" 2>/dev/null)" == SDLAudio* ]] && echo "$task" && return
    done
}

measure() {
    local mode="$1" pid window thread before after thread_before thread_after
    if [[ "$mode" == sound ]]; then
        SDL_AUDIODRIVER=dummy "$binary" >"$work/log" 2>&1 &
    else
        "$binary" --no-sound >"$work/log" 2>&1 &
    fi
    pid=$!
    window="$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name Mavle | head -n 1)"
    sleep 4
    thread="$(audio_thread "$pid")"
    xdotool keydown --window "$window" w q f t
    sleep 1
    before="$(ticks "/proc/$pid")"
    [[ -n "$thread" ]] && thread_before="$(ticks "$thread")"
    sleep "$seconds"
    after="$(ticks "/proc/$pid")"
    [[ -n "$thread" ]] && thread_after="$(ticks "$thread")"
    xdotool keyup --window "$window" w q f t
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    local process_pct=$(((after - before) * 100 / (hz * seconds)))
    local thread_pct="-"
    [[ -n "$thread" ]] &&
        thread_pct="$(awk -v t=$((thread_after - thread_before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", t * 100 / (hz * s) }')"
    echo "$mode process_pct=$process_pct audio_thread_pct=$thread_pct"
}

for run in $(seq 1 "$runs"); do
    for mode in sound no-sound; do
        echo "run $run: $(measure "$mode")"
    done
done | tee "$work/results"
for mode in sound no-sound; do
    awk -v mode="$mode" '$3 == mode { split($4, p, "="); print p[2] }' "$work/results" | sort -n |
        awk -v mode="$mode" '{ v[NR] = $1 } END { printf "median %s: process %s %% of a core\n", mode, v[int((NR + 1) / 2)] }'
done
