#!/usr/bin/env bash
# Installs, builds and runs the program. Without arguments it starts headless
# as a dedicated server on the generated data, which starts its first Race map
# (MAP01, the first of its cup), runs it for three seconds and quits. That
# server listens on 127.0.0.1 only and asks no STUN or rendezvous server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
# Quiet when the build succeeds; its whole output, compiler errors included, when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! tools/build.sh >"$log" 2>&1; then
  cat "$log" >&2
  echo "tools/run.sh: the build failed (see above)" >&2
  exit 1
fi
rm -f "$log"
# The program finds the base archives the build made beside itself
# (build/data), unless $QUELVARINEWADDIR names other ones.
if [ $# -eq 0 ]; then
  set -- -dedicated -bindaddr 127.0.0.1 -home "${YRVO_HOME:-$PWD/build/home}" +stunserver "" +holepunchserver "" \
    +"wait 105" +quit
fi
exec build/src/quelvarine "$@"
