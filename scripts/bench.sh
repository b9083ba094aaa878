#!/usr/bin/env bash
# Installs, builds the benchmarks in Release (build-bench/), runs every one of
# them under an X display and prints one table of ratios.
#   VORN_BENCH_REPETITIONS (default 5): runs of each benchmark; the table shows
#   the median. Results stay in build-bench/results/*.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v python3 >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq python3
fi
build=build-bench
export VORN_BENCH_REPETITIONS="${VORN_BENCH_REPETITIONS:-5}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_BENCH=ON -DVORN_BUILD_TESTS=OFF \
  -DVORN_BUILD_EXAMPLES=OFF >/dev/null
# Only the benchmark programs and what they link, not every library of the tree.
if [ -f "$build/bench/Makefile" ]; then
  make -C "$build/bench" -j"$(nproc)" --no-print-directory
else
  cmake --build "$build" -j"$(nproc)"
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
python3 bench/report.py "$results"/*.json
