#!/usr/bin/env bash
# Whether the running program's memory grows: starts Mavle in a private
# virtual X session, drives it with xdotool for 10 minutes (random crane keys
# held for a while, alone or together, and camera switches), and prints its
# resident memory (VmRSS from /proc/PID/status) 30 s after the start and at
# the end, side by side, with a line a minute in between. It counts as
# growth when the end is more than 2 MiB and more than 2 % above the 30 s
# figure; less is noise.
#
#   bench/memory_growth.sh [PATH-TO-MAVLE]
#
# Without a path it builds build/mavle (RelWithDebInfo, as scripts/run.sh
# does) and measures that. The program is closed through the window manager
# at the end and must exit with code 0.
#
# Environment: MEMORY_MINUTES the length of the run in minutes (default 10;
# e.g. MEMORY_MINUTES=2 to try it out), MEMORY_SEED the random sequence.
# Exit code: 0 when the run completed (whatever the verdict), 1 when the
# program failed.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes="${MEMORY_MINUTES:-10}"
seed="${MEMORY_SEED:-1}"
[[ "$minutes" =~ ^[0-9]+$ && "$minutes" -ge 1 ]] || {
    echo "memory_growth: MEMORY_MINUTES must be a whole number of minutes, at least 1" >&2
    exit 2
}

source scripts/lib/session.sh

if ! in_xsession; then
    if [[ $# -ge 1 ]]; then
        binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    else
        scripts/install-deps.sh build run test
        cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build build --target mavle --parallel "$(nproc)"
        binary="$(pwd)/build/mavle"
    fi
    [[ -x "$binary" ]] || { echo "memory_growth: '$binary' is not an executable file" >&2; exit 1; }
    # Always a private session: the keys must not reach anyone's desktop.
    rerun_in_xsession bench/memory_growth.sh "$binary"
fi

binary="$1"
log="$(mktemp "${TMPDIR:-/tmp}/mavle-memory.XXXXXX")"
# The rounds' records go to a data folder of the run's own, not the user's.
data="$(mktemp -d "${TMPDIR:-/tmp}/mavle-memory-data.XXXXXX")"
XDG_DATA_HOME="$data" "$binary" >"$log" 2>&1 </dev/null &
pid=$!
cleanup() {
    xdotool keyup r f t g q e a d w >/dev/null 2>&1 || true
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
    fi
    rm -f "$log"
    rm -rf "$data"
}
trap cleanup EXIT
start=$SECONDS

die() {
    echo "memory_growth: $*" >&2
    if [[ -s "$log" ]]; then
        echo "--- program output (last lines)" >&2
        tail -n 20 "$log" >&2
    fi
    exit 1
}

found=0
window="$(wait_for_program_window "$pid" 90)" || found=$?
((found != 1)) || die "the program ended before showing its window"
((found == 0)) || die "no window titled 'Mavle' within 90 s"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window" >/dev/null 2>&1 ||
    die "could not give the window the keyboard"

# Resident memory in KiB.
rss_kib() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true
}

mib() {
    awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'
}

# The random plan, one action a line: "hold SECONDS KEY..." or "camera KEY".
# awk's generator, seeded, so that a run can be repeated.
plan() {
    awk -v seed="$seed" 'BEGIN {
        srand(seed)
        n = split("r f t g q e a d w", keys, " ")
        for (;;) {
            if (rand() < 0.15) {
                printf "camera %d\n", 1 + int(rand() * 3)
                continue
            }
            count = 1 + int(rand() * 3)
            line = sprintf("hold %.1f", 0.2 + rand() * 1.8)
            delete used
            for (i = 0; i < count; i++) {
                k = keys[1 + int(rand() * n)]
                if (!(k in used)) {
                    used[k] = 1
                    line = line " " k
                }
            }
            print line
        }
    }'
}

end=$((start + minutes * 60))
early_at=$((start + 30))
early=""
next_report=$((start + 60))
actions=0
echo "memory_growth: pid $pid, $minutes minute(s), seed $seed"
while read -r action arg rest; do
    kill -0 "$pid" 2>/dev/null || die "the program ended during the run"
    now=$SECONDS
    if [[ -z "$early" ]] && ((now >= early_at)); then
        early="$(rss_kib)"
        echo "  $(printf '%4d' $((now - start))) s: VmRSS $(mib "$early") MiB"
    fi
    if ((now >= next_report)); then
        echo "  $(printf '%4d' $((now - start))) s: VmRSS $(mib "$(rss_kib)") MiB"
        next_report=$((next_report + 60))
    fi
    ((now < end)) || break
    case "$action" in
    camera)
        xdotool key "$arg"
        sleep 0.3
        ;;
    hold)
        read -r -a held <<<"$rest"
        args=()
        for k in "${held[@]}"; do args+=(keydown "$k"); done
        xdotool "${args[@]}"
        sleep "$arg"
        args=()
        for k in "${held[@]}"; do args+=(keyup "$k"); done
        xdotool "${args[@]}"
        ;;
    esac
    actions=$((actions + 1))
done < <(plan)

late="$(rss_kib)"
elapsed=$((SECONDS - start))
[[ -n "$early" && -n "$late" ]] || die "could not read the program's memory"

wmctrl -i -c "$window" 2>/dev/null || xdotool windowclose "$window" 2>/dev/null || true
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null && die "the program still runs 20 s after its window was closed"
status=0
wait "$pid" || status=$?
((status == 0)) || die "the program ended with exit code $status"

awk -v early="$early" -v late="$late" -v elapsed="$elapsed" -v actions="$actions" 'BEGIN {
    growth = late - early
    percent = 100 * growth / early
    printf "\n%-12s %-14s %-14s %s\n", "", "after 30 s", sprintf("after %d s", elapsed), "change"
    printf "%-12s %-14s %-14s %+.1f MiB (%+.1f %%)\n", "VmRSS", sprintf("%.1f MiB", early / 1024),
        sprintf("%.1f MiB", late / 1024), growth / 1024, percent
    grew = growth > 2 * 1024 && percent > 2
    printf "%d actions; %s (growth means more than 2 MiB and more than 2 %%)\n", actions,
        grew ? "memory GREW" : "no growth"
}'
