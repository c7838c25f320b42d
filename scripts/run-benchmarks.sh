#!/usr/bin/env bash
# Runs every benchmark program of the build.
set -u
build=${1:-build}
status=0
for b in "$build"/tests/bench/*/*_bench; do
  [ -x "$b" ] || continue
  echo "=== $b ==="
  SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-x11} "$b" || status=1
done
exit $status
