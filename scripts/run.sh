#!/usr/bin/env bash
# Builds Vistaloom and shows the saver on its embedded default scene: in the test window when
# a display is present, otherwise as a few frames rendered headless to PNG files. Arguments,
# when given, go to the saver instead (e.g. `scripts/run.sh /s`). On a fresh Debian 12
# machine run it as root: it first installs what the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -eq 0 ]]; then
  bash scripts/install-deps.sh
fi

cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"

saver=build/dev/apps/vistaloom/vistaloom
if (($#)); then
  exec "$saver" "$@"
elif [[ -n "${DISPLAY:-}" ]]; then
  echo "Showing the default scene in the test window; close the window to end."
  exec "$saver" /t
else
  echo "No display: rendering frames of the default scene headless instead."
  mkdir -p out
  build/dev/tools/vlx/vlx render --at 3,10.5,14,26 --size 1280x720 -o out/frame.png
fi
