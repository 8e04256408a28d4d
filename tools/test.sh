#!/usr/bin/env bash
# Installs, builds and runs the whole test suite. Display tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/setup.sh
tools/build.sh "$@"
dir=${YRVO_BUILD_DIR:-build}
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --label-exclude display
if ctest -N --label-regex display | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --label-regex display
fi

# The thread pool and its task queue again under ThreadSanitizer (only the test
# program is built there).
tsan_dir=build-tsan
cd "$root"
cmake -S . -B "$tsan_dir" -G Ninja -DYRVO_TSAN=ON -DYRVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan_dir" --parallel "${YRVO_JOBS:-$(nproc)}" --target yrvo_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$tsan_dir/tests/yrvo_tests" --gtest_filter='ThreadPool*:SpmcQueue*'
