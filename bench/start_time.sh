#!/usr/bin/env bash
# The time from start to the first picture on the screen, Mavle beside the
# baseline's same_draws_window, and where Mavle's time goes.
#
#   bench/start_time.sh [--runs N] [--build-dir D] [--no-build] BASELINE_DIR
#
# 1. measure.sh of the baseline programs (BASELINE_DIR, or
#    MAVLE_BASELINE_DIR) runs, in turns, N times each (default 5), maximized
#    under openbox on a 1280x800 Xvfb screen with fresh settings:
#      mavle     bench/mavle_measured as it starts, with sound (SDL's dummy
#                driver, which takes the buffers as a sound card does), the
#                shadows and the smoothing;
#      plain     the same with --no-sound --no-shadows --no-antialiasing;
#      baseline  same_draws_window.
#    It prints each run's first_swap_ms (start to the first frame shown)
#    and sized_swap_ms (start to the first frame shown at the maximized
#    size), and their medians.
# 2. Mavle as it starts, N times more under gdb (bench/start_phases.py),
#    in the same kind of session: the time of each phase, median of N. gdb
#    slows the start a little (its breakpoints, the libraries it is told
#    of), so the phases add up to somewhat more than the run without it.
#
# The figures are only as steady as the machine: the load averages before
# and after are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
build_dir=build-bench
build=1
baseline_dir="${MAVLE_BASELINE_DIR:-}"
while [[ $# -gt 0 ]]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --no-build) build=""; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "start_time: unknown option $1" >&2; exit 2 ;;
    *) baseline_dir="$1"; shift ;;
    esac
done
if [[ -z "$baseline_dir" || ! -x "$baseline_dir/measure.sh" ]]; then
    echo "start_time: give the baseline folder (with measure.sh) as an argument or in MAVLE_BASELINE_DIR" >&2
    exit 2
fi
baseline_dir="$(cd "$baseline_dir" && pwd)"
for tool in xvfb-run openbox gdb /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "start_time: '$tool' is missing; run scripts/install-deps.sh run bench" >&2; exit 127; }
done

mavle="$build_dir/bench/mavle_measured"
baseline="$build_dir/baseline-build/same_draws_window"
if [[ -n "$build" ]]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DMAVLE_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$build_dir" --target mavle_measured --parallel "$(nproc)" >/dev/null
    cmake -S "$baseline_dir" -B "$build_dir/baseline-build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build_dir/baseline-build" --target same_draws_window --parallel "$(nproc)" >/dev/null
fi
mavle="$(realpath "$mavle")"
baseline="$(realpath "$baseline")"
work="$(mktemp -d "${TMPDIR:-/tmp}/mavle-start-time.XXXXXX")"
trap 'rm -rf "$work"' EXIT

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); else print "NA" }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
export MEASURE_SECONDS=3 MEASURE_GRACE=3 MEASURE_SCREEN=1280x800x24 MEASURE_WM="openbox --sm-disable"
for run in $(seq "$runs"); do
    for what in mavle plain baseline; do
        config="$work/config-$what-$run"
        case "$what" in
        mavle) command=(env SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$config" "$mavle") ;;
        plain) command=(env XDG_CONFIG_HOME="$config" "$mavle" --no-sound --no-shadows --no-antialiasing) ;;
        baseline) command=(env XDG_CONFIG_HOME="$config" "$baseline") ;;
        esac
        line="$("$baseline_dir/measure.sh" "${command[@]}" | grep '^measure:')"
        first="$(grep -o 'first_swap_ms=[^ ]*' <<<"$line" | cut -d= -f2)"
        sized="$(grep -o 'sized_swap_ms=[^ ]*' <<<"$line" | cut -d= -f2)"
        echo "$what run $run: first_swap_ms=$first sized_swap_ms=$sized"
        echo "$first" >>"$work/$what.first"
        echo "$sized" >>"$work/$what.sized"
    done
done
for what in mavle plain baseline; do
    echo "median $what: first_swap_ms=$(median <"$work/$what.first") sized_swap_ms=$(median <"$work/$what.sized")"
done

# The phases: each from one mark to the next that a start meets, in ms.
for run in $(seq "$runs"); do
    START_PHASES_OUT="$work/marks-$run" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config-phases-$run" \
        BASELINE_SECONDS=2 scripts/xsession.sh gdb -q -batch -nx -x bench/start_phases.py --args "$mavle" \
        >"$work/gdb-$run.log" 2>&1
    awk -v run="$run" '
        { t[$1] = t[$1] == "" ? $2 : t[$1] }    # the first time of each mark
        $1 ~ /resizeGL/ { resized = $2 }
        $1 ~ /frameSwapped/ { if (resized != "" && $2 > resized && sized == "") sized = $2; if (first == "") first = $2 }
        $1 ~ /resizeGL/ { sized = "" }
        END {
            ms = 1000
            printf "to main (loading the libraries) %.1f\n", (t["main"] - t["start"]) * ms
            printf "Qt application %.1f\n", (t["installTranslations()"] - t["main"]) * ms
            printf "translations and settings %.1f\n", (t["AudioOutput::AudioOutput(bool)"] - t["installTranslations()"]) * ms
            printf "SDL audio %.1f\n", (t["MainWindow::MainWindow(QWidget*)"] - t["AudioOutput::AudioOutput(bool)"]) * ms
            printf "the window built %.1f\n", (t["MainWindow::setUpForm():return"] - t["MainWindow::MainWindow(QWidget*)"]) * ms
            printf "the game controllers, within the window built %.1f\n", (t["Gamepad::Gamepad():return"] - t["Gamepad::Gamepad()"]) * ms
            printf "the window shown (its native windows, the GL driver loaded) %.1f\n", (t["MainWindow::MainWindow(QWidget*):return"] - t["MainWindow::setUpForm():return"]) * ms
            printf "to the first expose %.1f\n", (t["GLSurface::initialize()"] - t["MainWindow::MainWindow(QWidget*):return"]) * ms
            printf "GL context %.1f\n", (t["non-virtual_thunk_to_GLWidget::initializeGL()"] - t["GLSurface::initialize()"]) * ms
            printf "shaders %.1f\n", (t["RunController::start()"] - t["non-virtual_thunk_to_GLWidget::initializeGL()"]) * ms
            printf "the yard %.1f\n", (t["non-virtual_thunk_to_GLWidget::paintGL()"] - t["RunController::start()"]) * ms
            printf "the first frame %.1f\n", (first - t["non-virtual_thunk_to_GLWidget::paintGL()"]) * ms
            printf "to the first frame at full size %.1f\n", (sized - first) * ms
            printf "total %.1f\n", (sized - t["start"]) * ms
        }' "$work/marks-$run" >"$work/phases-$run"
done
echo "phases under gdb, ms, median of $runs:"
cut -d' ' -f1- "$work/phases-1" | sed 's/ [^ ]*$//' | while IFS= read -r phase; do
    value="$(cat "$work"/phases-* | awk -v p="$phase" '{ v = $NF; $NF = ""; sub(/ $/, ""); if ($0 == p) print v }' | median)"
    printf '  %-40s %s\n' "$phase" "$value"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
