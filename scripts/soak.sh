#!/usr/bin/env bash
# Installs, builds the soak program in Release (build-soak/) and runs it under
# an X display: 100,000 frames through each back-end of the build, resident
# memory and live GL objects reported at the start and the end; run with no
# arguments, it writes its table into docs/reliability.md. Not part of
# the test suite: it takes tens of minutes. Arguments go to the program, e.g.
#   scripts/soak.sh --frames 20000 --backend OpenGL
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build-soak
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_BENCH=ON -DVORN_BUILD_TESTS=OFF \
  -DVORN_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vorn_soak
# Run as it stands (every back-end, 100,000 frames), it also writes its table
# into docs/reliability.md.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
scripts/with-display.sh --private "$build/bin/vorn_soak" "$@" | tee "$log" || status=$?
if [ $# -eq 0 ] && grep -q '^| ' "$log"; then
  note="\`scripts/soak.sh\` at commit {commit}, Release, on a $(nproc)-core $(uname -m) machine, Mesa"
  note+=" $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo '(version unknown)') under Xvfb;"
  note+=" load average $(cut -d' ' -f1 /proc/loadavg) at the end."
  { echo "| back-end | frames | time | resident at start | after warm-up | at the end | growth | allocated after warm-up / at the end | GL objects before / after |"
    echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | :---: |"
    grep '^| ' "$log"; } | scripts/docs_section.py docs/reliability.md soak "$note"
fi
exit "$status"
