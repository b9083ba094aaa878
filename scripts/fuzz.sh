#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs each one
# for the given number of seconds.
#   scripts/fuzz.sh [seconds] [harness ...]     default: 60 s, every harness
# Corpora grow in build-fuzz/corpus/<harness>/; seeds come from fuzz/*/seeds/.
# A crash stops the run and leaves its input as build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_FUZZ=ON -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF >/dev/null

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  mapfile -t harnesses < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(.*fuzz.*\)$/\1/p' |
                           grep -v -e '_fuzzing$' -e '^fuzz' | sort)
fi
cmake --build "$build" -j2 --target "${harnesses[@]}"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for h in "${harnesses[@]}"; do
  corpus="$build/corpus/$h"
  mkdir -p "$corpus"
  seeds=()
  name=${h#vorn_fuzz_}
  for dir in fuzz/*/seeds/"$name"; do
    [ -d "$dir" ] && seeds+=("$PWD/$dir")
  done
  echo "== $h for ${seconds}s"
  (cd "$build" && "bin/$h" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 "corpus/$h" "${seeds[@]}")
done
