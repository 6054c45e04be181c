#!/usr/bin/env bash
# Splits the CPU that Mavle's frame costs the drawing thread into the
# program's own code (the scene graph, the shading program's uniforms, the
# meshes' draw calls, Qt's wrappers) and the OpenGL driver's.
#
#   bench/frame_profile.sh [--build-dir D] [--seconds S] [--size WxH]
#
# Runs BM_SteadyFrame of bench/mavle_benchmarks (already built, e.g. by
# scripts/bench.sh) under `perf record` with DWARF call graphs, keeps the
# samples of the benchmark's own thread that fall inside its timed loop, and
# charges each to the first library on its call chain, from the leaf, that is
# neither the kernel nor the C library nor the allocator: a sample in the
# kernel or in memcpy counts for whoever called it. Libraries of the driver:
# the DRI driver, LLVM, the GL dispatch libraries, and code it generated at
# run time. Prints the split and the frame's CPU time from the benchmark, and
# from both the program's share per frame.
#
# Needs perf (Debian: linux-perf) and a kernel that allows it
# (kernel.perf_event_paranoid <= 2 for one's own processes).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-bench
seconds=5
size=378x278
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build-dir) build_dir="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "frame_profile: unknown argument $1" >&2; exit 2 ;;
    esac
done
benchmarks="$build_dir/bench/mavle_benchmarks"
if [[ ! -x "$benchmarks" ]]; then
    echo "frame_profile: $benchmarks is not built (scripts/bench.sh builds it)" >&2
    exit 1
fi
command -v perf >/dev/null 2>&1 || { echo "frame_profile: perf is missing (linux-perf)" >&2; exit 127; }

work="$(mktemp -d "${TMPDIR:-/tmp}/mavle-profile.XXXXXX")"
trap 'rm -rf "$work"' EXIT
filter="BM_SteadyFrame/${size%x*}/${size#*x}"
run=(perf record -q -F 999 "--call-graph=dwarf,16384" -o "$work/perf.data" --
    "$benchmarks" --benchmark_filter="$filter" --benchmark_min_time="$seconds")
if [[ -n "${DISPLAY:-}" ]]; then
    "${run[@]}" >"$work/bench.txt" 2>&1
else
    scripts/xsession.sh "${run[@]}" >"$work/bench.txt" 2>&1
fi
grep '^BM_' "$work/bench.txt" || { cat "$work/bench.txt" >&2; exit 1; }
cpu_us="$(awk '/^BM_SteadyFrame/ { v = $4; u = $5; if (u == "ms") v *= 1000; if (u == "ns") v /= 1000; print v; exit }' "$work/bench.txt")"
comm="$(basename "$benchmarks" | cut -c1-15)"

perf script -i "$work/perf.data" --comm "$comm" -F comm,ip,sym,dso 2>/dev/null |
    awk -v cpu_us="$cpu_us" '
    BEGIN { RS = ""; FS = "\n" }
    {
        # The timed loop only: not the warm-up frames run from yardFor().
        if ($0 !~ /BM_SteadyFrame/ || $0 ~ /yardFor|warmUp/) next
        total++
        who = ""
        for (i = 2; i <= NF; i++) {
            line = $i
            if (line !~ /\(.*\)[ \t]*$/) continue
            dso = line; sub(/.*\(/, "", dso); sub(/\)[ \t]*$/, "", dso)
            sym = line; sub(/^[ \t]*[0-9a-f]+[ \t]+/, "", sym); sub(/[ \t]*\([^(]*\)[ \t]*$/, "", sym)
            if (dso ~ /kernel|libc\.so|ld-linux|libpthread|libgcc_s|^inlined$/) continue
            if (dso ~ /mavle_benchmarks/ && sym ~ /^(malloc|calloc|realloc|free|memalign|aligned_alloc|posix_memalign|operator new|operator delete|mavle_allocation_counted)/) continue
            n = split(dso, parts, "/"); base = parts[n]
            if (dso ~ /dri\/|libLLVM|libgallium|libGLX|libGLdispatch|libglapi|libGL\.so|libEGL|libzstd|libz\.so|JIT|unknown|perf-[0-9]+\.map/)
                who = "driver"
            else
                who = "program"
            key[who " " base]++
            break
        }
        if (who == "") who = "driver"
        share[who]++
    }
    END {
        if (total == 0) { print "S no samples inside the frame loop"; exit }
        for (k in key) printf "K %6d  %5.1f%%  %s\n", key[k], 100 * key[k] / total, k
        printf "S samples of the drawing thread inside the frame loop: %d\n", total
        p = share["program"] + 0; d = share["driver"] + 0
        printf "S program: %.1f%%, driver: %.1f%%\n", 100 * p / total, 100 * d / total
        if (cpu_us != "")
            printf "S frame CPU %.0f us on the drawing thread: program %.1f us, driver %.1f us\n",
                cpu_us, cpu_us * p / total, cpu_us * d / total
    }' >"$work/split.txt"
echo
grep '^S' "$work/split.txt" | head -1 | cut -c3-
grep '^K' "$work/split.txt" | cut -c3- | sort -k1,1nr
grep '^S' "$work/split.txt" | tail -n +2 | cut -c3-
