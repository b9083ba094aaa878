#!/usr/bin/env bash
# Installs, builds and runs every test. VORN_SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${VORN_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON)
  # Mesa and Xlib keep process-lifetime allocations; leaks of ours still show.
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cmake -S . -B "$build" "${args[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
scripts/with-display.sh --private ctest --test-dir "$build" --output-on-failure -j2
