#!/usr/bin/env bash
# Installs every Debian package Skyvorn needs to build, run and test.
# Safe to run again: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  # toolchain (make runs the README's commands)
  build-essential make cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  # house-style and layering checks of the sources (make test)
  clang-format perl python3
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # window, input, audio output, OpenGL
  libsdl2-dev libepoxy-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  # headless display for the integration tests
  xvfb xauth xdotool x11-utils
  # data and media libraries
  zlib1g-dev libvorbis-dev libogg-dev libjpeg62-turbo-dev libpng-dev
  # video playback: FFmpeg 5.1 libraries, and the ffmpeg tool that makes the test clips
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  # text rendering and desktop dialogs
  # (the GDI and font tests need the DejaVu faces, the oblique ones included)
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra libgtk-3-dev
  # opening documents and web pages with the desktop's handler (xdg-open)
  xdg-utils
  # ranking database client library; the ranking tests start their own server and make its certificates
  libmariadb-dev mariadb-server openssl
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
  if ! command -v sudo > /dev/null; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: run this again as root (sudo is not installed), or install them as root." >&2
    exit 1
  fi
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
