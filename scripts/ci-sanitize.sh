#!/usr/bin/env bash
# Builds everything in Debug (Qt's own asserts on) under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test there: the
# faults a release build hides stop the run with a stack.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" --packages-only

build="$here/build-asan"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DRANVEKO_SANITIZE=ON \
  -DRANVEKO_WERROR="${RANVEKO_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"$(nproc)"
