#!/usr/bin/env bash
# Builds the native tool and times its file handling on an 8000x8000 pair of
# 8-bit PNG files (bench/file_bench.cpp): wall time and peak memory against
# OpenImageIO's own read and write and the render alone, in the same run.
# Needs some 4 GB of memory and 1 GB of disk in build/native. Arguments go to
# the benchmark, for example
#   scripts/bench-files.sh --size 4000 --repetitions 5
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/dependencies.sh
scripts/install-dependencies.sh "${BUILD_PACKAGES[@]}"

cmake --preset native >/dev/null
cmake --build --preset native --parallel 4 --target file_bench
exec build/native/bench/file_bench "$@"
