#!/usr/bin/env bash
# Builds what a user needs, installing the packages for it: both plug-in
# modules, cross-compiled for Windows x64 (.aex) and natively (.so), and the
# render tool; then renders the sample pair through both effects into
# build/samples/. The unit tests and the benchmarks are built by
# scripts/test.sh and scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/dependencies.sh
scripts/install-dependencies.sh "${BUILD_PACKAGES[@]}"

jobs=$(nproc)
cmake --preset native
cmake --build --preset native --parallel "$jobs" --target plugins render_frame
cmake --preset windows
cmake --build --preset windows --parallel "$jobs" --target plugins

scripts/render-samples.sh
