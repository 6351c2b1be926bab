#!/usr/bin/env bash
# Builds Vistaloom and shows the saver on its embedded default scene: in the test window when
# a display is present, otherwise as a contact sheet of every slide and a short video preview
# rendered headless. Arguments, when given, go to the saver instead (e.g. `scripts/run.sh /s`).
# On a fresh Debian 12 machine run it as root: it first installs what the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -eq 0 ]]; then
  bash scripts/install-deps.sh
fi

cmake --preset dev >/dev/null
# Only what this script shows: the saver, vlx and what they need (the tests and benchmarks are
# scripts/test.sh's).
cmake --build --preset dev -j "$(nproc)" --target vistaloom vlx

saver=build/dev/apps/vistaloom/vistaloom
if (($#)); then
  exec "$saver" "$@"
elif [[ -n "${DISPLAY:-}" ]]; then
  echo "Showing the default scene in the test window; close the window to end."
  exec "$saver" /t
else
  echo "No display: showing the default scene as a contact sheet and a video preview instead."
  mkdir -p out
  vlx=build/dev/tools/vlx/vlx
  "$vlx" sheet -o out/slides.png
  "$vlx" video -o out/preview.webm
  echo "out/slides.png: one frame of every slide; out/preview.webm: a few seconds of each."
fi
