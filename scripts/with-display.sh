#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb that is
# stopped when the command ends. --private always takes a private Xvfb, so the
# tests see a server whose settings they can count on, whatever DISPLAY says.
set -euo pipefail
private=0
if [ "${1:-}" = --private ]; then
  private=1
  shift
fi
if [ "$private" = 0 ] && [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
for n in $(seq 90 130); do
  [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
done
# -noreset: by default Xvfb resets each time its last client leaves, and a
# test process connecting at that moment has its connection closed under it.
Xvfb ":${n}" -screen 0 1024x768x24 +bs -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${n}" ] && break
  sleep 0.1
done
export DISPLAY=":${n}"
"$@"
