#!/usr/bin/env bash
# Builds the HTML reference of Vorn's public headers with docs/Doxyfile.
#   scripts/docs.sh                      into build/docs/html
#   VORN_DOCS_DIR=out scripts/docs.sh    into out/html
# Fails on any Doxygen warning (above all a public name with no comment) and on
# a public header with no \file comment, whose names Doxygen would not check.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v doxygen >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends doxygen
fi

# The public headers are the Doxyfile's INPUT, as doxygen itself reads it.
mapfile -t inputs < <(doxygen -x docs/Doxyfile | awk '
  /^[A-Z_]+ *=/ { reading = ($1 == "INPUT") ; sub(/^[A-Z_]+ *= */, "") }
  reading { sub(/ *\\$/, ""); gsub(/^ +/, ""); if ($0 != "") print }')
[ ${#inputs[@]} -gt 0 ] || { echo "docs: docs/Doxyfile names no INPUT" >&2; exit 1; }
missing=$(find "${inputs[@]}" -name '*.h' -type f -exec grep -L '^/// \\file' {} + | sort)
if [ -n "$missing" ]; then
  echo "docs: public headers without a /// \\file comment:" >&2
  echo "$missing" >&2
  exit 1
fi

out=${VORN_DOCS_DIR:-build/docs}
mkdir -p "$out"
log=$out/warnings.log
status=0
{ cat docs/Doxyfile; echo "OUTPUT_DIRECTORY = $out"; } | doxygen - >/dev/null 2>"$log" || status=$?
# Some warnings (the configuration's own) do not change doxygen's status.
if [ "$status" -ne 0 ] || [ -s "$log" ]; then
  cat "$log" >&2
  echo "docs: $(grep -c . "$log") warning line(s); see above" >&2
  exit 1
fi
echo "docs: $out/html/index.html"
