#!/usr/bin/env bash
# Draws every conformance scene on every back-end of the build, writes one
# composite picture per scene to docs/conformance/ and puts the table into the
# README between its conformance marks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vorn-conformance
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
scripts/with-display.sh --private build/bin/vorn-conformance docs/conformance docs/conformance >"$table" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
  echo "conformance: the scenes did not run (status $status)" >&2
  exit "$status"
fi
python3 - "$table" <<'PY'
import re, sys
table = open(sys.argv[1]).read().strip()
readme = open("README.md").read()
begin, end = "<!-- conformance:begin -->", "<!-- conformance:end -->"
if begin not in readme:
    sys.exit("README.md has no conformance marks")
head, rest = readme.split(begin, 1)
_, tail = rest.split(end, 1)
open("README.md", "w").write(head + begin + "\n" + table + "\n" + end + tail)
PY
echo "README.md and docs/conformance/ updated"
[ "$status" -eq 0 ] || echo "conformance: a scene promised the same picture differs (see the table)" >&2
exit "$status"
