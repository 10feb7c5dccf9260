#!/usr/bin/env bash
# Builds both plug-in modules (cross-compiled for Windows x64) and the native
# build of every layer and of the tools, installing what it needs; then
# renders the sample pair through both effects into build/samples/.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/dependencies.sh
scripts/install-dependencies.sh "${BUILD_PACKAGES[@]}"

jobs=$(nproc)
cmake --preset native
cmake --build --preset native --parallel "$jobs"
cmake --preset windows
cmake --build --preset windows --parallel "$jobs"

scripts/render-samples.sh
