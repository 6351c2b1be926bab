#!/usr/bin/env bash
# Builds Vistaloom with the sanitizers and runs every test. On a fresh Debian 12 machine run
# it as root: it first installs what the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -eq 0 ]]; then
  bash scripts/install-deps.sh
fi

# Unformatted code fails before anything is built.
bash scripts/check-format.sh

preset=${VISTALOOM_PRESET:-asan}
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
# The fuzz targets build with clang: a file only GCC accepts fails here, not in the fuzz build.
python3 scripts/clang-syntax.py "build/$preset"
ctest --preset "$preset" -j "$(nproc)"

# The Debian package of this build: its file list and lintian (scripts/package.sh without
# --check-only also builds a release tree and runs the unpacked programs).
VISTALOOM_PRESET=$preset bash scripts/package.sh --check-only
