#!/usr/bin/env bash
# Installs, builds the benchmarks in Release (build-bench/), runs every one of
# them under an X display and prints one table of ratios, which it also writes
# into docs/benchmarks.md.
#   VORN_BENCH_REPETITIONS (default 5): runs of each benchmark; the table shows
#   the median. Results stay in build-bench/results/*.json.
# The draw loops are also run once under callgrind: instruction counts per
# draw do not move with the load of the machine, CPU times do.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
extra=()
command -v python3 >/dev/null || extra+=(python3)
command -v valgrind >/dev/null || extra+=(valgrind)
# libspng: a further reference for the PNG rows
dpkg-query -W -f='${Status}' libspng-dev 2>/dev/null | grep "install ok installed" >/dev/null || extra+=(libspng-dev)
if [ ${#extra[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${extra[@]}" >&2
fi
build=build-bench
export VORN_BENCH_REPETITIONS="${VORN_BENCH_REPETITIONS:-5}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_BENCH=ON -DVORN_BUILD_TESTS=OFF \
  -DVORN_BUILD_EXAMPLES=OFF >&2
# Only the benchmark programs and what they link, not every library of the tree.
if [ -f "$build/bench/Makefile" ]; then
  make -C "$build/bench" -j"$(nproc)" --no-print-directory >&2
else
  cmake --build "$build" -j"$(nproc)" >&2
fi

results="$build/results"
rm -rf "$results"
mkdir -p "$results"
programs=()
for exe in "$build"/bin/*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  # (no grep -q: an early exit would fail the pipeline under pipefail)
  if ldd "$exe" 2>/dev/null | grep libbenchmark >/dev/null; then programs+=("$exe"); fi
done
for exe in "${programs[@]}"; do
  name=$(basename "$exe")
  echo "== $name" >&2
  # Repetitions are interleaved at random, so a burst of load elsewhere on the
  # machine does not land on one side of a pair only.
  scripts/with-display.sh "$exe" \
    --benchmark_repetitions="$VORN_BENCH_REPETITIONS" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json >&2
done
# Three frames of each draw loop (one iteration per repetition), counted from
# the loops' entry: set-up and the first frame's shader compiles stay out.
# report.py splits the counts by loop (callgrind_annotate, inclusive).
if command -v valgrind >/dev/null && [ -x "$build/bin/vorn_bench_draw" ]; then
  for kind in arrays indexed; do
    echo "== vorn_bench_draw $kind under callgrind" >&2
    scripts/with-display.sh valgrind --tool=callgrind --collect-atstart=no \
      "--toggle-collect=void (anonymous namespace)::Run*" \
      --callgrind-out-file="$results/draw.$kind.callgrind" \
      "$build/bin/vorn_bench_draw" --benchmark_min_time=0 --benchmark_repetitions=3 \
      --benchmark_filter="^draw\.$kind:" >/dev/null 2>&1 ||
      echo "callgrind run of the $kind loops failed" >&2
  done
fi
if command -v valgrind >/dev/null && [ -x "$build/bin/vorn_bench_d3d9_draw" ]; then
  for kind in arrays indexed shader; do
    echo "== vorn_bench_d3d9_draw $kind under callgrind" >&2
    scripts/with-display.sh valgrind --tool=callgrind --collect-atstart=no \
      "--toggle-collect=void (anonymous namespace)::Run*" \
      --callgrind-out-file="$results/d3d9.$kind.callgrind" \
      "$build/bin/vorn_bench_d3d9_draw" --benchmark_min_time=0 --benchmark_repetitions=3 \
      --benchmark_filter="^d3d9\.$kind:" >/dev/null 2>&1 ||
      echo "callgrind run of the d3d9 $kind loops failed" >&2
  done
fi
# The tables also replace the full run on the benchmarks page.
python3 bench/report.py --page docs/benchmarks.md "$results"/*.json "$results"/*.callgrind
