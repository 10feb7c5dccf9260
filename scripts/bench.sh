#!/usr/bin/env bash
# Builds the native benchmark and times the six render routines, 1920x1080
# and 3840x2160, against their floors; ends with a summary of medians and
# ratios. Extra arguments go to Google Benchmark, for example
#   scripts/bench.sh --benchmark_filter='RenderToneMatch8/3840'
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/dependencies.sh
scripts/install-dependencies.sh "${BUILD_PACKAGES[@]}"

cmake --preset native >/dev/null
cmake --build --preset native --parallel 4 --target render_bench
exec build/native/bench/render_bench \
  --benchmark_repetitions=5 --benchmark_min_time=0.2 "$@"
