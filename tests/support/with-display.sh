#!/usr/bin/env bash
# Runs a command with a virtual X display: the current one if DISPLAY is set, otherwise a private
# Xvfb started on a free display number and stopped afterwards.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && [ -z "${KESTROVA_FORCE_XVFB:-}" ]; then exec "$@"; fi
num=$((90 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$num" ] || [ -e "/tmp/.X$num-lock" ]; do num=$((num + 1)); done
Xvfb ":$num" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.05; done
export DISPLAY=":$num"
"$@"
