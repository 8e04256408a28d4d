#!/usr/bin/env bash
# Installs, builds and runs the whole test suite. Display tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh "$@"
dir=${YRVO_BUILD_DIR:-build}
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --label-exclude display
if ctest -N --label-regex display | grep -q 'Total Tests: [1-9]'; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --label-regex display
fi
