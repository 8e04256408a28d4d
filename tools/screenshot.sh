#!/usr/bin/env bash
# Takes the README's picture: the real program on MAP01 of the generated data
# set, under a virtual X display of its own, saved by its own "screenshot"
# command and copied to docs/screenshot.png. Run after tools/run.sh built the
# program; $1 names another output file, $YRVO_SHOT_TICS the tics to wait.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
home=$(mktemp -d)
number=$home/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 100); do
  [ -s "$number" ] && break
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$number")" build/src/quelvarine -home "$home" -nolog -noaudio -warp MAP01 \
  +stunserver "" +holepunchserver "" +masterserver "" +"wait ${YRVO_SHOT_TICS:-600}" +screenshot +"wait 20" +quit \
  >"$home/output.txt" 2>&1 || { cat "$home/output.txt" >&2; exit 1; }
cp "$home/quelvarine/media/screenshots/quelvarine0000.png" "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
