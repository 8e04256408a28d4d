#!/usr/bin/env bash
# Installs, builds and runs the whole test suite. Display tests run under Xvfb.
# $YRVO_JOBS caps the parallel compiles and tests (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${YRVO_JOBS:-$(nproc)}
tools/setup.sh
# The code format first: it takes seconds.
tools/format.sh --check
# Warnings fail the build: the tree is kept free of them.
tools/build.sh -DYRVO_WERROR=ON "$@"
dir=${YRVO_BUILD_DIR:-build}
# The thread pool and its task queue, and the blend tables read from pool
# workers, again under ThreadSanitizer (only their own test program is built
# there).
tsan_dir=build-tsan
cmake -S . -B "$tsan_dir" -G Ninja -DYRVO_TSAN=ON -DYRVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan_dir" --parallel "$jobs" --target yrvo_pool_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan_dir/tests/yrvo_pool_tests"

# The determinism digests again from a clang Release build (only their own
# test program is built there): the simulation must agree to the bit across
# compilers and build types.
clang_dir=build-clang
cmake -S . -B "$clang_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DYRVO_BUILD_BENCH=OFF -DYRVO_WERROR=ON >/dev/null
cmake --build "$clang_dir" --parallel "$jobs" --target yrvo_digest_tests
"$clang_dir/tests/yrvo_digest_tests" --gtest_brief=1

# Every fuzz target for a few seconds (clang build in build-fuzz/).
tools/fuzz.sh

# Everything through CTest, under a virtual X display for the window tests
# (they take turns on the display; the rest run in parallel).
cd "$root/$dir"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --parallel "$jobs"
