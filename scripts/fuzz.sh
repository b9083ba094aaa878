#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs each one for
# the given number of executions, then prints one line per harness and a summary.
#   scripts/fuzz.sh [executions] [harness ...]     default: 1000000, every harness
# VORN_FUZZ_JOBS=2 runs two harnesses at a time; VORN_FUZZ_MAX_SECONDS stops a
# harness after that long (its row then shows the executions it reached).
# Seeds come from fuzz/*/seeds/<name>/ (the images' made by vorn_image_seeds,
# the shaders' by vorn_shader_seeds)
# and tests/cg/corpus/, dictionaries from fuzz/*/<name>.dict. Corpora grow in
# build-fuzz/corpus/<harness>/, findings land in build-fuzz/findings/<harness>/.
# The table is also written to build-fuzz/fuzz-summary.md, and, when every
# harness ran, into docs/reliability.md. VORN_FUZZ_SEED sets
# libFuzzer's random seed (default: one of its own, printed in each log).
# Every finding is also copied into fuzz/regressions/<harness>/, which the test
# suite replays on every run: commit it with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
shift || true
build=build-fuzz

# clang and its libFuzzer runtime, from Debian's packages.
if ! command -v clang++ >/dev/null ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq clang libclang-rt-dev || $SUDO apt-get install -y -qq clang libclang-rt-14-dev
fi
scripts/install-deps.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_FUZZ=ON -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF "${launcher[@]}" >/dev/null

harnesses=("$@")
every=$(( ${#harnesses[@]} == 0 ))
if [ ${#harnesses[@]} -eq 0 ]; then
  mapfile -t harnesses < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(.*fuzz.*\)$/\1/p' |
                           grep -v -e '_fuzzing$' -e '^fuzz' | sort)
fi
cmake --build "$build" -j2 --target "${harnesses[@]}"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1"

# One harness: runs it, then leaves its table row in findings/<harness>.row.
run_one() {
  local h=$1 name=${1#vorn_fuzz_}
  [ "$name" = dib ] && name=bmp # the reader over the same decoder
  local corpus="$build/corpus/$h" findings="$build/findings/$h" log="$build/findings/$h.log"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  local seeds=() dict=() maxlen=65536
  case "$h" in
    cg_*)
      seeds=("$PWD/tests/cg/corpus")
      dict=(-dict="$PWD/fuzz/cg/cg.dict")
      maxlen=4096 # programs of a few kilobytes; longer inputs only slow the search
      ;;
    *)
      for dir in fuzz/*/seeds/"$name"; do [ -d "$dir" ] && seeds+=("$PWD/$dir"); done
      for file in fuzz/*/"$name".dict; do [ -f "$file" ] && dict=(-dict="$PWD/$file"); done
      ;;
  esac
  local status=0 start end
  start=$(date +%s.%N)
  local limit=()
  [ -n "${VORN_FUZZ_MAX_SECONDS:-}" ] && limit=(-max_total_time="$VORN_FUZZ_MAX_SECONDS")
  [ -n "${VORN_FUZZ_SEED:-}" ] && limit+=(-seed="$VORN_FUZZ_SEED")
  # A harness that draws gets a private X display of its own.
  local display=()
  [[ "$h" == *_draw ]] && display=("$PWD/scripts/with-display.sh" --private)
  (cd "$build" && "${display[@]}" "bin/$h" -runs="$runs" "${limit[@]}" -rss_limit_mb=2048 -max_len="$maxlen" -timeout=60 \
      -print_final_stats=1 -artifact_prefix="findings/$h/" "${dict[@]}" "corpus/$h" "${seeds[@]}") \
      >"$log" 2>&1 || status=$?
  end=$(date +%s.%N)
  local executed speed last cov ft corpus_size found
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  executed=${executed:-0}
  speed=$(awk -v n="$executed" -v a="$start" -v b="$end" 'BEGIN { printf "%d", (b > a) ? n / (b - a) : 0 }')
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus_size=$(find "$corpus" -type f | wc -l)
  found=$(find "$findings" -type f | wc -l)
  [ "$status" -ne 0 ] && [ "$found" -eq 0 ] && found=1 # a failure that left no input
  echo "| $h | $executed | $speed | ${cov:-0} | ${ft:-0} | $corpus_size | $found |" >"$build/findings/$h.row"
  echo "== $h: executions $executed, $speed exec/s, coverage ${cov:-0} edges (${ft:-0} features), corpus $corpus_size, findings $found"
  if [ "$found" -ne 0 ]; then
    mkdir -p "fuzz/regressions/$h"
    for f in "$findings"/*; do
      [ -f "$f" ] && cp "$f" "fuzz/regressions/$h/$(basename "$f")"
    done
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 | sed 's/^/   /'
  fi
}

# VORN_FUZZ_JOBS harnesses at a time (default 1): each is one process.
jobs=${VORN_FUZZ_JOBS:-1}
echo "fuzzing ${#harnesses[@]} harnesses, $runs executions each, $jobs at a time"
for h in "${harnesses[@]}"; do
  rm -f "$build/findings/$h.row"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_one "$h" &
done
wait

summary="$build/fuzz-summary.md"
{
  echo "| harness | executions | exec/s | coverage (edges) | features | corpus | findings |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: |"
} >"$summary"
total_runs=0
total_findings=0
failed=()
for h in "${harnesses[@]}"; do
  row="$build/findings/$h.row"
  [ -f "$row" ] || echo "| $h | 0 | 0 | 0 | 0 | 0 | 1 |" >"$row"
  cat "$row" >>"$summary"
  executed=$(cut -d'|' -f3 "$row" | tr -d ' ')
  found=$(cut -d'|' -f8 "$row" | tr -d ' ')
  total_runs=$((total_runs + executed))
  total_findings=$((total_findings + found))
  [ "$found" -ne 0 ] && failed+=("$h")
done
echo
cat "$summary"
echo
line="fuzz summary: ${#harnesses[@]} harnesses, $total_runs executions, $total_findings findings${failed:+ (${failed[*]})}"
echo "$line"
if [ "$every" = 1 ]; then
  note="\`scripts/fuzz.sh $runs\` at commit {commit}, libFuzzer seed ${VORN_FUZZ_SEED:-of its own (in each log)},"
  note+=" $jobs harness(es) at a time, on a $(nproc)-core $(uname -m) machine, $(clang++ --version | head -1),"
  note+=" ASan and UBSan; load average $(cut -d' ' -f1 /proc/loadavg) at the end."
  { cat "$summary"; echo; echo "\`$line\`"; } | scripts/docs_section.py docs/reliability.md fuzz "$note"
fi
[ "$total_findings" -eq 0 ]
