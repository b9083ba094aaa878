#!/usr/bin/env bash
# Installs, builds and renders the demo scene with each back-end; the
# screenshots land in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vorn_demo
scripts/with-display.sh build/bin/vorn_demo --out out "$@"
