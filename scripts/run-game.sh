#!/usr/bin/env bash
# Starts the program from its own folder (it finds data.vrk and its settings beside itself).
set -eu
dir=${1:-build/game}
if [ -x "$dir/skyvorn" ]; then
  cd "$dir" && exec ./skyvorn
fi
if [ -x "$dir/skyvorn-engine-demo" ]; then
  echo "The game itself is not built yet; starting the engine demonstration instead."
  cd "$dir" && exec ./skyvorn-engine-demo
fi
echo "The game is not built yet: the build finished, but there is no program to start in $dir." >&2
exit 1
