#!/usr/bin/env bash
# Our Direct3D 9 against Wine's, on this machine: builds bench/d3d9_draw for
# Linux (build-bench/, our device) and for Windows with MinGW-w64
# (build-windows/bench/, the system's d3d9.dll, which under Wine is Wine's),
# runs both on one private X display, prints a Markdown table of CPU time per
# draw and writes it into docs/benchmarks.md between its d3d9-wine marks.
#   VORN_BENCH_REPETITIONS (default 5): rounds; each round runs both programs
#   once, the side that goes first alternating, and the table shows the median
#   of the rounds. Results stay in build-windows/bench/results/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh >&2    # Linux build, Xvfb, Google Benchmark
scripts/windows-deps.sh >&2    # MinGW-w64, Wine, the Windows libraries with Google Benchmark
command -v python3 >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3 >&2
rounds=${VORN_BENCH_REPETITIONS:-5}

# Linux: the tree and options of scripts/bench.sh, this program only.
linux=build-bench
cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_BENCH=ON -DVORN_BUILD_TESTS=OFF \
  -DVORN_BUILD_EXAMPLES=OFF >&2
cmake --build "$linux" -j"$(nproc)" --target vorn_bench_d3d9_draw >&2

# Windows: a tree of its own, so the test build in build-windows/build is left
# alone; on the libraries scripts/windows-deps.sh has just made.
windows=build-windows/bench
deps=${VORN_WINDOWS_DEPS:-$root/build-windows/deps}
mkdir -p "$windows"
# Packages and libraries found in another prefix must be looked up again.
if [ -f "$windows/CMakeCache.txt" ] && ! grep -q "^VORN_WINDOWS_DEPS:[A-Z]*=$deps\$" "$windows/CMakeCache.txt"; then
  rm -f "$windows/CMakeCache.txt"
fi
if ! cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DVORN_WINDOWS_DEPS="$deps" \
     -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_BENCH=ON -DVORN_BUILD_TESTS=OFF \
     -DVORN_BUILD_EXAMPLES=OFF >"$windows/configure.log" 2>&1; then
  cat "$windows/configure.log" >&2
  echo "bench-wine: the Windows configure of $windows failed (above)" >&2
  exit 1
fi
cmake --build "$windows" -j"$(nproc)" --target vorn_bench_d3d9_draw >&2

# The tree's own Wine prefix, made as scripts/test-windows.sh makes its own.
export WINEPREFIX="$root/$windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi

results="$windows/results"
rm -rf "$results"
mkdir -p "$results"
load_start=$(cut -d' ' -f1 /proc/loadavg)
# One Wine server for the run, its output on /dev/null (see scripts/test-windows.sh).
# The same arguments on both sides; paths relative to here, which Wine sees as Z:.
scripts/with-display.sh --private bash -c '
  set -euo pipefail
  linux=$1 windows=$2 results=$3 rounds=$4
  /usr/lib/wine/wineserver -p >/dev/null 2>&1
  /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1
  trap "/usr/lib/wine/wineserver -k" EXIT
  run() {
    echo "== round $2, $1" >&2
    local exe=("$linux/bin/vorn_bench_d3d9_draw")
    [ "$1" = linux ] || exe=("$windows/wine-run.sh" "$windows/bin/vorn_bench_d3d9_draw.exe")
    "${exe[@]}" --benchmark_min_time=1 --benchmark_enable_random_interleaving=true \
      --benchmark_out="$results/$1-$2.json" --benchmark_out_format=json >&2
  }
  for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) = 1 ]; then run linux "$round"; run wine "$round"
    else run wine "$round"; run linux "$round"; fi
  done
' _ "$linux" "$windows" "$results" "$rounds"
load_end=$(cut -d' ' -f1 /proc/loadavg)

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)
commit=$(git rev-parse --short HEAD)
git diff --quiet HEAD -- platform/d3d bench/d3d9_draw || commit="$commit with local changes to the device or the benchmark"
note="Measured at commit $commit on a $(nproc)-core $(uname -m) machine ($cpu), both sides"
note+=" on Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri) {renderer} under Xvfb, $(/usr/lib/wine/wine64 --version); median of $rounds"
note+=" rounds, load average $load_start at the start and $load_end at the end."
python3 bench/d3d9_draw/wine_table.py --ours "$results"/linux-*.json --theirs "$results"/wine-*.json \
  --note "$note" --page docs/benchmarks.md
