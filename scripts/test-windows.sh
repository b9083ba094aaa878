#!/usr/bin/env bash
# Installs, cross-builds Vorn for Windows (MinGW-w64) and runs every test under
# Wine on a private Xvfb; renders the demo there and holds its picture to the
# Linux one; leaves the installed Windows tree in build-windows/prefix.
#   scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh    # Xvfb, and the Linux build that draws the reference picture
scripts/windows-deps.sh    # MinGW-w64, Wine and the third-party libraries for Windows

build=build-windows/build
# A Wine prefix of the build's own; a crash ends its program instead of
# opening a dialog nobody would close.
wine=/usr/lib/wine/wine64
mkdir -p "$build"
export WINEPREFIX="$root/$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Wine's Direct3D runs the device's work on a thread of its own, so a
  # window captured after Present may not show the frame yet: here Present
  # has drawn when it returns, as on our Direct3D.
  "$wine" reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi

echo "== Windows build in $build/ =="
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -rf build-windows/prefix
cmake --install "$build" --prefix build-windows/prefix >/dev/null

# The Linux demo's picture, which the Windows one must match.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vorn_demo vorn-replay
mkdir -p out/windows

# One Wine server for the whole run, started with its output on /dev/null:
# otherwise Wine's services inherit the first program's output, and ctest
# would wait on that pipe until they end. One test at a time: under Wine a
# window's capture reads the screen, where another test's window may lie.
scripts/with-display.sh --private bash -c '
  set -euo pipefail
  /usr/lib/wine/wineserver -p >/dev/null 2>&1
  /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1
  trap "/usr/lib/wine/wineserver -k" EXIT
  # A failed test runs once more, and the run says which: once in a run of
  # 648, a Wine process has ended at once without running the program.
  if ! ctest --test-dir "$1" --output-on-failure -j1; then
    echo "== the failed tests again =="
    ctest --test-dir "$1" --output-on-failure -j1 --rerun-failed
  fi
  "$1/wine-run.sh" "$1/bin/vorn_demo.exe" --out out/windows
  build/bin/vorn_demo --out out >/dev/null
' _ "$build"

# Each back-end's demo on Windows against the same back-end on Linux: for
# Direct3D, the system's against ours.
status=0
rows=()
for backend in OpenGL Direct3D9 Direct3D8; do
  reference=out/demo-$backend.png
  figures=$(build/bin/vorn-replay --diff "$reference" out/windows/demo-$backend.png)
  echo "demo on Windows against Linux, $backend: $figures"
  share=${figures%% %*}
  largest=$(sed -n 's/.*largest difference \([0-9]*\/255\).*/\1/p' <<<"$figures")
  rows+=("| $backend | $share % | ${largest:-?} |")
  awk -v s="$share" 'BEGIN { exit !(s >= 99.5) }' ||
    { echo "test-windows: the $backend demo on Windows differs from the Linux one" >&2; status=1; }
done
# The figures also go to the Windows page.
note="\`scripts/test-windows.sh\` at commit {commit}, $(/usr/lib/wine/wine64 --version),"
note+=" $(x86_64-w64-mingw32-g++ --version | head -1), on a $(nproc)-core machine."
{ echo "| back-end | pixels within 2/255 | largest difference |"
  echo "| --- | ---: | ---: |"
  printf '%s\n' "${rows[@]}"; } | scripts/docs_section.py docs/windows.md windows-demo "$note"
exit $status
