#!/usr/bin/env bash
# Installs, checks the public headers' reference (scripts/docs.sh), builds and
# runs every test.
#   scripts/test.sh                     the suite, built in build/
#   VORN_SANITIZE=1 scripts/test.sh     the suite built with AddressSanitizer and
#                                       UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --with-sanitizers   both, one after the other (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --with-sanitizers ]; then
  VORN_SANITIZE=0 "$0"
  exec env VORN_SANITIZE=1 "$0"
fi
scripts/install-deps.sh
# First, as it takes seconds: a public name without its comment fails here.
scripts/docs.sh
build=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${VORN_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON)
  # Mesa and Xlib keep process-lifetime allocations; leaks of ours still show.
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
echo "== test suite in $build/ =="
cmake -S . -B "$build" "${args[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ "${VORN_SANITIZE:-0}" != 1 ]; then
  exec scripts/with-display.sh --private ctest --test-dir "$build" --output-on-failure -j2
fi
# LeakSanitizer's stop-the-world tracer can crash at exit (signal 11, after the
# test passed) on Mesa's threads winding down; which test meets it depends on
# llvmpipe's thread count. The tests that fail run again with llvmpipe on four
# threads, then on the calling thread: a real leak or fault fails every time.
scripts/with-display.sh --private bash -c '
  ctest --test-dir "$1" --output-on-failure -j2 && exit 0
  echo "== the failed tests again, llvmpipe on 4 threads =="
  LP_NUM_THREADS=4 ctest --test-dir "$1" --output-on-failure --rerun-failed && exit 0
  echo "== the failed tests again, llvmpipe on the calling thread =="
  LP_NUM_THREADS=0 ctest --test-dir "$1" --output-on-failure --rerun-failed' _ "$build"
