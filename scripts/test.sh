#!/usr/bin/env bash
# Builds everything (the modules, the tool and the samples through
# scripts/build.sh, then every unit test and the benchmarks), then runs
# every test: the native unit tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded rendering test under
# ThreadSanitizer, each fuzz target for a bounded time (libFuzzer, with both
# sanitizers), and the Windows build's tests under wine. Fails when any test
# fails, any sanitizer reports or any fuzz target finds a crash or a broken
# invariant.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
source scripts/dependencies.sh
scripts/install-dependencies.sh "${TEST_PACKAGES[@]}"

# Every sanitizer report ends the program with an error (the builds also
# pass -fno-sanitize-recover=all), which fails its test.
export ASAN_OPTIONS=detect_stack_use_after_return=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

jobs=$(nproc)
for preset in native windows native-asan native-tsan fuzz; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" --parallel "$jobs"
done

status=0
echo "== Native tests"
ctest --preset native --parallel "$jobs" || status=1
echo "== Native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset native-asan --parallel "$jobs" || status=1
echo "== Threaded rendering under ThreadSanitizer"
ctest --preset native-tsan || status=1
echo "== Fuzzing, under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset fuzz --parallel "$jobs" || status=1
echo "== Windows build, under wine"
ctest --preset windows --parallel "$jobs" || status=1
exit $status
