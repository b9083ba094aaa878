#!/usr/bin/env bash
# Draws every conformance scene on every back-end of the build, writes one
# composite picture per scene to docs/conformance/ and puts the table, with a
# line saying what drew it, into docs/conformance.md between its conformance
# marks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vorn-conformance
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
# The pictures' links are relative to the page, docs/conformance.md.
scripts/with-display.sh --private build/bin/vorn-conformance docs/conformance conformance >"$table" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
  echo "conformance: the scenes did not run (status $status)" >&2
  exit "$status"
fi
note="Drawn by \`scripts/conformance.sh\` at commit {commit} on a $(nproc)-core $(uname -m) machine,"
note+=" Mesa $(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo '(version unknown)') under Xvfb."
scripts/docs_section.py docs/conformance.md conformance "$note" <"$table"
echo "docs/conformance.md and docs/conformance/ updated"
[ "$status" -eq 0 ] || echo "conformance: a scene promised the same picture differs (see the table)" >&2
exit "$status"
