#!/usr/bin/env bash
# Builds everything, then runs every test: the native unit tests, and the
# Windows build's tests under wine. Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
# python3-skimage ships the photographs the tool's tests render.
scripts/install-dependencies.sh wine wine64 python3-skimage

jobs=$(nproc)
status=0
echo "== Native tests"
ctest --preset native --parallel "$jobs" || status=1
echo "== Windows build, under wine"
ctest --preset windows --parallel "$jobs" || status=1
exit $status
