#!/usr/bin/env bash
# Installs everything Vistaloom needs to build, test and run on a fresh Debian 12 machine.
# Run as root. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang llvm git ccache
  # platform: windows, input, GL loader, software GL for headless runs
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev
  libgl1-mesa-dri libegl-mesa0 libegl1 libgles2 mesa-utils
  # pictures and meshes
  libpng-dev libjpeg62-turbo-dev libstb-dev libassimp-dev
  # sound
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  # settings, dialogs, text
  libglib2.0-dev libgtk-3-dev libfontconfig-dev fonts-dejavu-core
  # scene descriptions for the authoring tool
  nlohmann-json3-dev
  # headless X for window tests, synthetic input
  xvfb xauth x11-utils xdotool
  # a headless Wayland compositor, its wallpaper and screenshots, for the Wayland test
  sway swaybg grim wtype
  # a private bus for the suspend-notice test
  dbus-daemon
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # looking at frames
  imagemagick
  # the Debian package and its check
  lintian xz-utils
  # the one code style (scripts/test.sh checks it)
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
