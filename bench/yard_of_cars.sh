#!/usr/bin/env bash
# The real program with a yard of one car against one of many, side by side:
# bench/mavle_measured holding Q (the crane's arm slews, every frame is
# drawn), maximized under openbox on an Xvfb screen, through the baseline's
# measure.sh, the two yards in turns within one run so that whatever else
# loads the machine falls on both alike.
#
#   bench/yard_of_cars.sh [--runs N] [--seconds S] [--screen WxH] [--cars N]
#                         [--build-dir D] [BASELINE_DIR]
#
# BASELINE_DIR (or MAVLE_BASELINE_DIR) holds measure.sh. Prints each run's
# "measure:" line, then the median frames a second of each yard and their
# ratio (many over one). Defaults: 5 runs of 10 s each at 1920x1080, 100
# cars, the programs already built in build-bench (scripts/bench.sh builds
# them).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
seconds=10
screen=1920x1080
cars=100
build_dir=build-bench
baseline_dir="${MAVLE_BASELINE_DIR:-}"
while [[ $# -gt 0 ]]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --screen) screen="$2"; shift 2 ;;
    --cars) cars="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    -*) echo "yard_of_cars.sh: unknown option $1" >&2; exit 2 ;;
    *) baseline_dir="$1"; shift ;;
    esac
done
if [[ -z "$baseline_dir" || ! -x "$baseline_dir/measure.sh" ]]; then
    echo "yard_of_cars.sh: give the folder of the baseline's measure.sh (or MAVLE_BASELINE_DIR)" >&2
    exit 2
fi
program="$(find "$build_dir" -name mavle_measured -type f -executable | head -n1)"
if [[ -z "$program" ]]; then
    echo "yard_of_cars.sh: no mavle_measured in $build_dir (scripts/bench.sh builds it)" >&2
    exit 2
fi

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
    # Each yard goes first in every other run.
    order=(1 "$cars")
    ((run % 2 == 0)) && order=("$cars" 1)
    for n in "${order[@]}"; do
        line="$(MEASURE_SECONDS="$seconds" MEASURE_SCREEN="${screen}x24" MEASURE_WM='openbox --sm-disable' \
            MEASURE_OUT="$results/$n-$run" MAVLE_MEASURED_HOLD_KEY=Q \
            "$baseline_dir/measure.sh" "$program" --cars "$n" | grep '^measure:' || echo "measure: failed")"
        echo "cars=$n run=$run $line"
        echo "$n $(sed -n 's/.* fps=\([0-9.]*\).*/\1/p' <<<"$line")" >>"$results/fps"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
median() { sort -g | awk '{a[NR]=$1} END {if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
one="$(awk '$1 == 1 {print $2}' "$results/fps" | median)"
many="$(awk -v n="$cars" '$1 == n {print $2}' "$results/fps" | median)"
echo "median fps: 1 car $one, $cars cars $many, ratio $(awk -v a="$one" -v b="$many" 'BEGIN {printf "%.2f", b / a}')"
