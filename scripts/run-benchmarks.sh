#!/usr/bin/env bash
# Runs every benchmark program of the build under Xvfb (SDL x11, Mesa software OpenGL), as the
# integration tests run, five repetitions each, reporting the mean, median, deviation and
# variation (the goals are judged at the median). Exits non-zero when a program fails or a
# benchmark reports an error (a device that cannot start, a file that does not load).
set -u
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
found=0
run_one() {
  local b=$1 json=$2
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
    "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json
}
for b in "$build"/tests/bench/*/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "=== $b ==="
  json="$out/$(basename "$b").json"
  if ! run_one "$b" "$json"; then
    echo "FAILED: $b exited with an error" >&2
    status=1
  fi
  if [ ! -s "$json" ] || ! grep -q '"benchmarks"' "$json"; then
    echo "FAILED: $b wrote no results" >&2
    status=1
  elif grep -q '"error_occurred": true' "$json"; then
    echo "FAILED: $b: a benchmark could not run:" >&2
    grep -B3 -A1 '"error_occurred": true' "$json" | grep -E '"(name|error_message)"' >&2
    status=1
  fi
done
if [ "$found" = 0 ]; then
  echo "FAILED: no benchmark programs in $build/tests/bench (configure with SKYVORN_BENCH=ON)" >&2
  status=1
fi
exit $status
