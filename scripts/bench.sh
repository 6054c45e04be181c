#!/usr/bin/env bash
# Builds Mavle's benchmarks (Release) into build-bench/ and runs them.
#
#   scripts/bench.sh [--baseline DIR] [BENCHMARK ARGS...]
#
# Installs the missing Debian packages first, then runs the Google benchmarks
# (bench/MavleBenchmarks.cpp: the frame's passes, frame uniforms, draw
# submission, whole frames with their allocations, building and destroying
# the yard) in a real OpenGL context, and keeps their output in
# build-bench/results/. Extra arguments go to the benchmark program (e.g.
# --benchmark_filter=SteadyFrame); without any, each benchmark runs 5 times
# and the mean, median, standard deviation and coefficient of variation of
# the 5 are reported.
#
# Given a copy of the baseline programs (--baseline DIR, or the environment
# variable MAVLE_BASELINE_DIR), it then also measures the real program against
# them with bench/compare_with_baseline.sh: its CPU while idle, and its frame
# rate, CPU per frame and frame intervals while the crane's arm slews,
# maximized on screens of 400x300, 1280x800, 1920x1080 and 2560x1440, side by
# side with the baseline and the same draws without lighting (about 9
# minutes; MAVLE_COMPARE_RUNS and MEASURE_SECONDS set its runs and their
# length, MAVLE_COMPARE_SETTINGS its settings).
#
# Without a display the benchmarks run in a private virtual X session
# (scripts/xsession.sh). Timings are only as steady as the machine: run it
# when nothing else is busy.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-bench
baseline_dir="${MAVLE_BASELINE_DIR:-}"
benchmark_args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --baseline)
        baseline_dir="$2"
        shift 2
        ;;
    --baseline=*)
        baseline_dir="${1#--baseline=}"
        shift
        ;;
    *)
        benchmark_args+=("$1")
        shift
        ;;
    esac
done

scripts/install-deps.sh build run bench

echo "== configure and build: $build_dir (Release)"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DMAVLE_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" --target mavle_benchmarks mavle_measured --parallel "$(nproc)"

if [[ ${#benchmark_args[@]} -eq 0 ]]; then
    benchmark_args=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
fi

results="$build_dir/results"
mkdir -p "$results"
stamp="$(date +%Y%m%d-%H%M%S)"
report="$results/benchmarks-$stamp.txt"
benchmarks=("$build_dir/bench/mavle_benchmarks"
    --benchmark_out="$results/benchmarks-$stamp.json" --benchmark_out_format=json
    "${benchmark_args[@]}")

echo "== benchmarks (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
if [[ -n "${DISPLAY:-}" ]]; then
    "${benchmarks[@]}" 2>&1 | tee "$report"
else
    scripts/xsession.sh "${benchmarks[@]}" 2>&1 | tee "$report"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$report"
echo "bench: benchmark output in $report and $results/benchmarks-$stamp.json"

if [[ -n "$baseline_dir" ]]; then
    echo "== comparison with the baseline programs in $baseline_dir"
    compare=(bench/compare_with_baseline.sh --build-dir "$build_dir" --results "$results/compare-$stamp")
    if [[ -n "${MAVLE_COMPARE_SETTINGS:-}" ]]; then
        compare+=(--settings "$MAVLE_COMPARE_SETTINGS")
    fi
    "${compare[@]}" "$baseline_dir"
else
    echo "bench: no baseline folder given (--baseline DIR or MAVLE_BASELINE_DIR):" \
        "the comparison with the baseline programs is left out"
fi
