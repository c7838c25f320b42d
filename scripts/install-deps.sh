#!/usr/bin/env bash
# Installs every Debian package Skyvorn needs to build, run and test.
# Safe to run again: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  # house-style check of the sources (make test)
  clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # window, input, audio output, OpenGL
  libsdl2-dev libepoxy-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  # headless display for the integration tests
  xvfb xauth xdotool x11-utils
  # data and media libraries
  zlib1g-dev libvorbis-dev libogg-dev libjpeg62-turbo-dev libpng-dev
  # text rendering and desktop dialogs
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libgtk-3-dev
  # ranking database client library
  libmariadb-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
