#!/usr/bin/env bash
# Builds and runs a native benchmark, installing what it needs.
#
#   scripts/bench.sh [ARGUMENTS]          the six render routines, 1920x1080
#       and 3840x2160, against their floors; ends with a summary of medians
#       and ratios. Arguments go to Google Benchmark, for example
#       scripts/bench.sh --benchmark_filter='RenderToneMatch8/3840'
#   scripts/bench.sh --files [ARGUMENTS]  the render tool's file handling on
#       an 8000x8000 pair of 8-bit PNG files (bench/file_bench.cpp): wall
#       time and peak memory against OpenImageIO's own read and write and the
#       render alone, in the same run. Needs some 4 GB of memory and 1 GB of
#       disk in build/native. For example: scripts/bench.sh --files --size 4000
set -euo pipefail
cd "$(dirname "$0")/.."

target=render_bench
arguments=(--benchmark_repetitions=5 --benchmark_min_time=0.2)
if [ "${1:-}" = "--files" ]; then
  shift
  target=file_bench
  arguments=()
fi

source scripts/dependencies.sh
scripts/install-dependencies.sh "${BUILD_PACKAGES[@]}"

cmake --preset native >/dev/null
cmake --build --preset native --parallel "$(nproc)" --target "$target"
exec "build/native/bench/$target" "${arguments[@]}" "$@"
