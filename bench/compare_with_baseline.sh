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
# measure.sh on them, interleaved, each maximized under openbox (MEASURE_WM)
# on an Xvfb screen of each size given (MEASURE_SCREEN):
#
#   mavle      bench/mavle_measured holding Q (MAVLE_MEASURED_HOLD_KEY), so
#              that the crane's arm slews and every frame is drawn
#   baseline   same_draws_window (BASELINE_TRIM_THRESHOLD as the program sets
#              its own), drawing the same kind of picture with its lighting
#   floor      the same with BASELINE_FS=fs_flat.glsl: the same draws with no
#              lighting at all, the surface colour only
#
# and, in the setting "idle", Mavle alone on the 1280x800 screen with no key
# held: its CPU with nothing moving. A setting "help:WxH" measures what the
# key help costs on that screen: Mavle holding Q as above, with the help
# shown (as it starts), hidden (MAVLE_MEASURED_HIDE_HELP), and toggled every
# 30 frames within the run (MAVLE_MEASURED_TOGGLE_HELP), in turns.
#
# It prints, per setting, the medians and the ratios Mavle / baseline and
# Mavle / floor of: fps, CPU ms per frame (steady CPU over fps), steady CPU
# s/s, peak RSS, the time from start to the first frame shown at full size
# (sized_swap_ms), and Mavle's frame intervals (p50, p95, p99 of the times
# between swaps after its first second; the baseline programs do not report
# them). For help: the medians shown and hidden; the median of how much more
# a frame's CPU is with the help shown in each pair of runs made in turn; and
# the same within each toggling run, where the machine's own drift weighs
# least. For idle: the steady CPU in % of one core and the frames drawn. Every
# measure.sh line and its raw files are kept in the results folder.
#
# Options:
#   --runs N        runs per program and setting (default 3, or MAVLE_COMPARE_RUNS)
#   --seconds S     length of each run (default 10, or MEASURE_SECONDS)
#   --build-dir D   Mavle's build folder (default build-bench)
#   --results D     where to keep the results (default D/compare-DATE under
#                   the build folder)
#   --settings S    any of "idle", screen sizes WxH and help:WxH (default
#                   "idle 400x300 1280x800 1920x1080 2560x1440")
#   --no-build      use the programs already built
#
# The figures are only as steady as the machine: other work running at the
# same time shows in them. The load averages before and after are recorded.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
}

runs="${MAVLE_COMPARE_RUNS:-3}"
seconds="${MEASURE_SECONDS:-10}"
build_dir="build-bench"
results=""
settings="idle 400x300 1280x800 1920x1080 2560x1440"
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
flat_shader="$baseline_dir/fs_flat.glsl"
if [[ ! -x "$measure" || ! -f "$flat_shader" ]]; then
    echo "compare: $measure (executable) or $flat_shader is missing" >&2
    exit 2
fi
if ! [[ "$runs" =~ ^[1-9][0-9]*$ && "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "compare: --runs and --seconds take positive whole numbers" >&2
    exit 2
fi
for setting in $settings; do
    if [[ "$setting" != idle && ! "$setting" =~ ^(help:)?[1-9][0-9]*x[1-9][0-9]*$ ]]; then
        echo "compare: unknown setting '$setting' (idle, a screen size WxH or help:WxH)" >&2
        exit 2
    fi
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
# runs.txt as "SETTING PROGRAM_NAME RUN measure: ...", with Mavle's frame
# intervals from its own "perf:" line added.
run_one() {
    local setting="$1" name="$2" run="$3"
    local out="$results/raw/$setting/$name-$run"
    local screen="${setting#help:}"
    [[ "$setting" == idle ]] && screen=1280x800
    local env=(MEASURE_SECONDS="$seconds" MEASURE_OUT="$out" MEASURE_SCREEN="${screen}x24"
        MEASURE_WM='openbox --sm-disable')
    local command
    case "$name" in
    baseline | floor)
        env+=(BASELINE_TRIM_THRESHOLD=268435456)
        [[ "$name" == floor ]] && env+=(BASELINE_FS="$flat_shader")
        command="$baseline_program"
        ;;
    *)
        [[ "$setting" != idle ]] && env+=(MAVLE_MEASURED_HOLD_KEY=Q)
        [[ "$name" == mavle-hidden-help ]] && env+=(MAVLE_MEASURED_HIDE_HELP=1)
        [[ "$name" == mavle-toggling-help ]] && env+=(MAVLE_MEASURED_TOGGLE_HELP=30)
        command="$mavle_program"
        ;;
    esac
    mkdir -p "$out"
    local line
    line="$(env "${env[@]}" "$measure" "$command" | grep '^measure:' || true)"
    if [[ -z "$line" ]]; then
        line="measure: cmd=$(basename "$command") failed"
    fi
    local intervals help
    intervals="$(grep -h '^perf: intervals=' "$out/stderr" 2>/dev/null | tail -n1 | cut -d' ' -f2- || true)"
    help="$(grep -h '^perf: help_shown_frames=' "$out/stderr" 2>/dev/null | tail -n1 | cut -d' ' -f2- || true)"
    echo "$setting $name $run $line${intervals:+ $intervals}${help:+ $help}" | tee -a "$lines"
}

# in_turn RUN NAME...: the names, rotated one place further at each run, so
# that none always goes first or always follows another.
in_turn() {
    local run="$1"
    shift
    local names=("$@") i
    local shift_by=$(((run - 1) % ${#names[@]}))
    for ((i = 0; i < ${#names[@]}; i++)); do
        echo "${names[(i - shift_by + ${#names[@]}) % ${#names[@]}]}"
    done
}

for run in $(seq 1 "$runs"); do
    for setting in $settings; do
        if [[ "$setting" == idle ]]; then
            order=mavle
        elif [[ "$setting" == help:* ]]; then
            order="$(in_turn "$run" mavle mavle-hidden-help mavle-toggling-help)"
        else
            order="$(in_turn "$run" baseline floor mavle)"
        fi
        for name in $order; do
            run_one "$setting" "$name" "$run"
        done
    done
done

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$results/conditions.txt"

# values SETTING NAME KEY: the numeric values of KEY in that setting's lines.
values() {
    awk -v s="$1" -v n="$2" -v k="$3" '$1 == s && $2 == n {
        for (i = 4; i <= NF; i++) {
            split($i, kv, "=")
            if (kv[1] == k && kv[2] ~ /^-?[0-9.]+$/) print kv[2]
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

# range [SEPARATOR]: the lowest and the highest value, "-" between them
# unless given another separator.
range() {
    sort -g | awk -v sep="${1:--}" 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf "%s%s%s", lo, sep, hi; else printf "NA" }'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (a == "NA" || b == "NA" || b == 0) print "NA"; else printf "%.2f", a / b }'
}

# more A B: how much more A is than B, in per cent.
more() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (a == "NA" || b == "NA" || b == 0) print "NA"; else printf "%+.1f %%", 100 * (a / b - 1) }'
}

# paired_more SETTING KEY: how much more KEY is with the help shown than
# hidden, run by run (each pair ran in turn, so whatever slowed the machine
# then weighs on both), one line per run.
paired_more() {
    awk -v s="$1" -v k="$2" '$1 == s && ($2 == "mavle" || $2 == "mavle-hidden-help") {
        for (i = 4; i <= NF; i++) {
            split($i, kv, "=")
            if (kv[1] == k && kv[2] ~ /^[0-9.]+$/) v[$2, $3] = kv[2]
        }
        runs[$3] = 1
    }
    END {
        for (r in runs)
            if ((("mavle", r) in v) && (("mavle-hidden-help", r) in v) && v["mavle-hidden-help", r] > 0)
                printf "%.2f\n", 100 * (v["mavle", r] / v["mavle-hidden-help", r] - 1)
    }' "$lines"
}

# drawn_sizes SETTING NAME...: the size each program drew at when it quit,
# with its number of runs; a run that the window manager did not maximize
# shows here.
drawn_sizes() {
    local setting="$1" name sizes
    shift
    for name in "$@"; do
        sizes="$(awk -v s="$setting" -v n="$name" '$1 == s && $2 == n' "$lines" | grep -o ' size=[^ ]*' |
            sort | uniq -c | tr -s ' ' | paste -sd, -)"
        echo "  drawn size at exit ($name, runs):${sizes:- NA}"
    done
}

summary="$results/summary.txt"
{
    echo
    echo "Medians of $runs runs [range]; each setting maximized under openbox on a screen of that size"
    for setting in $settings; do
        echo
        if [[ "$setting" == idle ]]; then
            echo "idle: mavle_measured maximized on 1280x800, no key held"
            cpu="$(values idle mavle steady_cpu_s_per_s | median)"
            cpur="$(values idle mavle steady_cpu_s_per_s | range)"
            printf '  %-28s %s [%s]\n' "steady CPU, % of one core" \
                "$(awk -v c="$cpu" 'BEGIN { if (c == "NA") print "NA"; else printf "%.2f", 100 * c }')" \
                "$(echo "$cpur" | awk -F- '{ if ($1 == "NA") print "NA"; else printf "%.2f-%.2f", 100 * $1, 100 * $2 }')"
            printf '  %-28s %s [%s]\n' "frames drawn in the run" "$(values idle mavle frames | median)" \
                "$(values idle mavle frames | range)"
            printf '  %-28s %s\n' "peak RSS MiB" "$(values idle mavle rss_mib | median)"
            continue
        fi
        if [[ "$setting" == help:* ]]; then
            echo "${setting#help:}: mavle_measured holding Q, the key help shown (as it starts) and hidden"
            printf '  %-20s %-24s %-24s %s\n' metric shown hidden "shown vs hidden"
            for key in cpu_ms_per_frame steady_cpu_s_per_s fps; do
                s="$(values "$setting" mavle "$key" | median)"
                h="$(values "$setting" mavle-hidden-help "$key" | median)"
                printf '  %-20s %-24s %-24s %s\n' "$key" "$s [$(values "$setting" mavle "$key" | range)]" \
                    "$h [$(values "$setting" mavle-hidden-help "$key" | range)]" "$(more "$s" "$h")"
            done
            printf '  %-20s %s %% [%s]\n' "run by run, CPU/frame" "$(paired_more "$setting" cpu_ms_per_frame | median)" \
                "$(paired_more "$setting" cpu_ms_per_frame | range ' to ')"
            printf '  %-20s %s %% [%s], frames shown and hidden in a run: %s and %s\n' "toggled in each run" \
                "$(values "$setting" mavle-toggling-help help_more_pct | median)" \
                "$(values "$setting" mavle-toggling-help help_more_pct | range ' to ')" \
                "$(values "$setting" mavle-toggling-help help_shown_frames | median)" \
                "$(values "$setting" mavle-toggling-help help_hidden_frames | median)"
            drawn_sizes "$setting" mavle mavle-hidden-help mavle-toggling-help
            continue
        fi
        echo "$setting: same_draws_window (baseline), the same with fs_flat.glsl (floor), mavle_measured holding Q"
        printf '  %-20s %-24s %-24s %-24s %-10s %s\n' metric baseline floor mavle "m/base" "m/floor"
        for key in fps cpu_ms_per_frame steady_cpu_s_per_s rss_mib sized_swap_ms \
            interval_ms_p50 interval_ms_p95 interval_ms_p99; do
            b="$(values "$setting" baseline "$key" | median)"
            f="$(values "$setting" floor "$key" | median)"
            m="$(values "$setting" mavle "$key" | median)"
            br="$(values "$setting" baseline "$key" | range)"
            fr="$(values "$setting" floor "$key" | range)"
            mr="$(values "$setting" mavle "$key" | range)"
            printf '  %-20s %-24s %-24s %-24s %-10s %s\n' "$key" "$b [$br]" "$f [$fr]" "$m [$mr]" \
                "$(ratio "$m" "$b")" "$(ratio "$m" "$f")"
        done
        drawn_sizes "$setting" baseline floor mavle
    done
    echo
    echo "Raw lines: ${lines#"$PWD"/}"
} | tee "$summary"
