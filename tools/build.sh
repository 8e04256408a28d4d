#!/usr/bin/env bash
# Configures and builds into build/ (or $YRVO_BUILD_DIR). Extra arguments go to cmake.
# $YRVO_TARGETS names the targets to build (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${YRVO_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja "$@"
# shellcheck disable=SC2086 # the targets are words
cmake --build "$dir" --parallel "${YRVO_JOBS:-$(nproc)}" ${YRVO_TARGETS:+--target $YRVO_TARGETS}
