#!/usr/bin/env bash
# Builds Vistaloom and runs the saver on its embedded default scene. On a fresh Debian 12
# machine run it as root: it first installs what the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -eq 0 ]]; then
  bash scripts/install-deps.sh
fi

cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
exec build/dev/apps/vistaloom/vistaloom "$@"
