#!/usr/bin/env bash
# Configures and builds into build/ (or $YRVO_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${YRVO_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja "$@"
cmake --build "$dir" --parallel "${YRVO_JOBS:-$(nproc)}"
