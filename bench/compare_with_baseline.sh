#!/usr/bin/env bash
# Measures Mavle against the baseline programs, the same way for both.
#
#   bench/compare_with_baseline.sh [OPTIONS] [BASELINE_DIR]
#
# BASELINE_DIR (or the environment variable MAVLE_BASELINE_DIR) is a copy of
# the baseline programs: reference programs that draw the same kind of picture
# as directly as Qt 6 and OpenGL allow, with their measure.sh. This script
# builds Mavle (Release, with bench/mavle_measured: the real program that
# prints "perf:" lines) and the baseline's same_draws_window, then runs
# measure.sh on both, interleaved, in two settings:
#
#   maximized  under openbox (MEASURE_WM), the window maximized on the
#              1280x800 screen; the baseline with BASELINE_TRIM_THRESHOLD
#   400x300    plain measure.sh without a window manager, where Mavle keeps its
#              restored 400x300 window; the baseline with BASELINE_SIZE=400x300
#
# and prints, per setting, the medians and the ratio Mavle / baseline of: CPU
# ms per frame (steady CPU over fps), fps, steady CPU s/s, peak RSS, and the
# time from start to the first frame shown at full size (sized_swap_ms).
# Every measure.sh line and its raw files are kept in the results folder.
#
# Options:
#   --runs N        runs per program and setting (default 5, or MAVLE_COMPARE_RUNS)
#   --seconds S     length of each run (default 10, or MEASURE_SECONDS)
#   --build-dir D   Mavle's build folder (default build-bench)
#   --results D     where to keep the results (default D/compare-DATE under
#                   the build folder)
#   --settings S    "maximized", "400x300" or "maximized 400x300" (default both)
#   --no-build      use the programs already built
#
# The figures are only as steady as the machine: other work running at the
# same time shows in them. The load averages before and after are recorded.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
}

runs="${MAVLE_COMPARE_RUNS:-5}"
seconds="${MEASURE_SECONDS:-10}"
build_dir="build-bench"
results=""
settings="maximized 400x300"
build=1
baseline_dir="${MAVLE_BASELINE_DIR:-}"

while [[ $# -gt 0 ]]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --results) results="$2"; shift 2 ;;
    --settings) settings="$2"; shift 2 ;;
    --no-build) build=""; shift ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "compare: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) baseline_dir="$1"; shift ;;
    esac
done

if [[ -z "$baseline_dir" ]]; then
    echo "compare: give the baseline folder as an argument or in MAVLE_BASELINE_DIR" >&2
    exit 2
fi
baseline_dir="$(cd "$baseline_dir" && pwd)"
measure="$baseline_dir/measure.sh"
if [[ ! -x "$measure" ]]; then
    echo "compare: $measure is missing or not executable" >&2
    exit 2
fi
if ! [[ "$runs" =~ ^[1-9][0-9]*$ && "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "compare: --runs and --seconds take positive whole numbers" >&2
    exit 2
fi
for setting in $settings; do
    case "$setting" in
    maximized | 400x300) ;;
    *) echo "compare: unknown setting '$setting' (maximized, 400x300)" >&2; exit 2 ;;
    esac
done
for tool in xvfb-run /usr/bin/time pgrep xprop openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "compare: '$tool' is missing; run scripts/install-deps.sh run bench" >&2
        exit 127
    fi
done

baseline_build="$build_dir/baseline-build"
mavle_program="$build_dir/bench/mavle_measured"
baseline_program="$baseline_build/same_draws_window"

if [[ -n "$build" ]]; then
    echo "== build Mavle (Release) into $build_dir"
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DMAVLE_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$build_dir" --target mavle_measured --parallel "$(nproc)"
    echo "== build the baseline into $baseline_build"
    cmake -S "$baseline_dir" -B "$baseline_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$baseline_build" --target same_draws_window --parallel "$(nproc)"
fi
for program in "$mavle_program" "$baseline_program"; do
    if [[ ! -x "$program" ]]; then
        echo "compare: $program is not built" >&2
        exit 1
    fi
done
mavle_program="$(cd "$(dirname "$mavle_program")" && pwd)/$(basename "$mavle_program")"
baseline_program="$(cd "$(dirname "$baseline_program")" && pwd)/$(basename "$baseline_program")"

if [[ -z "$results" ]]; then
    results="$build_dir/compare-$(date +%Y%m%d-%H%M%S)"
fi
mkdir -p "$results"
results="$(cd "$results" && pwd)"
lines="$results/runs.txt"
: >"$lines"

{
    echo "date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
    echo "kernel: $(uname -r)"
    if git rev-parse --git-dir >/dev/null 2>&1; then
        changed="$(git status --porcelain --untracked-files=no | wc -l)"
        echo "source: $(git rev-parse --short HEAD), $changed file(s) with uncommitted changes"
    fi
    echo "runs: $runs of $seconds s per program and setting; settings: $settings"
    echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$results/conditions.txt"

# run_one SETTING PROGRAM_NAME RUN: one measure.sh run, its line appended to
# runs.txt as "SETTING PROGRAM_NAME RUN measure: ...".
run_one() {
    local setting="$1" name="$2" run="$3"
    local out="$results/raw/$setting/$name-$run"
    local env=(MEASURE_SECONDS="$seconds" MEASURE_OUT="$out")
    local command
    if [[ "$setting" == maximized ]]; then
        env+=(MEASURE_WM='openbox --sm-disable')
    fi
    if [[ "$name" == baseline ]]; then
        env+=(BASELINE_TRIM_THRESHOLD=268435456)
        if [[ "$setting" == 400x300 ]]; then
            env+=(BASELINE_SIZE=400x300)
        fi
        command="$baseline_program"
    else
        command="$mavle_program"
    fi
    mkdir -p "$out"
    local line
    line="$(env "${env[@]}" "$measure" "$command" | grep '^measure:' || true)"
    if [[ -z "$line" ]]; then
        line="measure: cmd=$(basename "$command") failed"
    fi
    echo "$setting $name $run $line" | tee -a "$lines"
}

for run in $(seq 1 "$runs"); do
    for setting in $settings; do
        # Alternate which program goes first, so neither always follows the other.
        if ((run % 2)); then
            run_one "$setting" baseline "$run"
            run_one "$setting" mavle "$run"
        else
            run_one "$setting" mavle "$run"
            run_one "$setting" baseline "$run"
        fi
    done
done

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$results/conditions.txt"

# values SETTING NAME KEY: the numeric values of KEY in that setting's lines.
values() {
    awk -v s="$1" -v n="$2" -v k="$3" '$1 == s && $2 == n {
        for (i = 4; i <= NF; i++) {
            split($i, kv, "=")
            if (kv[1] == k && kv[2] ~ /^[0-9.]+$/) print kv[2]
        }
    }' "$lines"
}

median() {
    sort -g | awk '{ v[NR] = $1 }
        END {
            if (NR == 0) { print "NA"; exit }
            if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2
        }'
}

range() {
    sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf "%s-%s", lo, hi; else printf "NA" }'
}

summary="$results/summary.txt"
{
    echo
    echo "Medians of $runs runs (range in brackets); ratio = Mavle / baseline"
    for setting in $settings; do
        echo
        echo "$setting: baseline same_draws_window against mavle_measured"
        printf '  %-20s %-26s %-26s %s\n' metric baseline mavle ratio
        for key in cpu_ms_per_frame fps steady_cpu_s_per_s rss_mib sized_swap_ms; do
            b="$(values "$setting" baseline "$key" | median)"
            m="$(values "$setting" mavle "$key" | median)"
            br="$(values "$setting" baseline "$key" | range)"
            mr="$(values "$setting" mavle "$key" | range)"
            ratio="$(awk -v b="$b" -v m="$m" 'BEGIN {
                if (b == "NA" || m == "NA" || b == 0) print "NA"; else printf "%.2f", m / b }')"
            printf '  %-20s %-26s %-26s %s\n' "$key" "$b [$br]" "$m [$mr]" "$ratio"
        done
        sizes_b="$(awk -v s="$setting" '$1 == s && $2 == "baseline"' "$lines" | grep -o ' size=[^ ]*' | sort | uniq -c | tr -s ' ' | paste -sd, -)"
        sizes_m="$(awk -v s="$setting" '$1 == s && $2 == "mavle"' "$lines" | grep -o ' size=[^ ]*' | sort | uniq -c | tr -s ' ' | paste -sd, -)"
        echo "  drawn size at exit (runs): baseline${sizes_b:- NA}; mavle${sizes_m:- NA}"
    done
    echo
    echo "Raw lines: ${lines#"$PWD"/}"
} | tee "$summary"
