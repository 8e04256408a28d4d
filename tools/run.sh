#!/usr/bin/env bash
# Installs, builds and runs the program. Without arguments it starts headless
# as a dedicated server, runs its "+" commands and quits.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh >/dev/null
# The base archives the build made, unless the caller names other ones.
export QUELVARINEWADDIR="${QUELVARINEWADDIR:-$PWD/build/data}"
if [ $# -eq 0 ]; then
  set -- -dedicated -home "${YRVO_HOME:-$PWD/build/home}" +echo "Quelvarine is running" +quit
fi
exec build/src/quelvarine "$@"
