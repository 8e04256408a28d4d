#!/usr/bin/env bash
# A long network game on this machine alone (127.0.0.1): a dedicated server whose places are all taken by bots,
# eight headless clients joining it (two of them through tools/netproxy with 5 % loss and 100 ms of delay each way),
# rounds for MINUTES minutes. One client is killed with SIGKILL and started again, one is stopped for 20 seconds and
# continued. Every 10 minutes (and at the end) a table: the server's and each client's memory, kicks, consistency
# failures and rounds ended. Then the verdict; the exit status is 0 when it holds. The headless clients stand still:
# the bots finish the races, and the countdown they start ends each round. The killed and the stopped client are
# dropped by the server (for their delay or by the time-out) and start again; the others must stay in throughout.
#
#   tools/netsoak.sh [MINUTES] [BUILD]      (MINUTES 30 by default, BUILD the build folder, default build)
#
# NETSOAK_BOTS sets the server's "bots" (Lv.5 by default; Off leaves the free places empty, and then the standing
# headless clients never end a race).
# Needs the game and the netproxy tool built: YRVO_TARGETS="quelvarine netproxy" tools/build.sh
set -u

minutes=${1:-30}
build=${2:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
game="$build/src/quelvarine"
proxy="$build/tools/netproxy/netproxy"
for program in "$game" "$proxy"; do
	[ -x "$program" ] || { echo "netsoak: $program is not built" >&2; exit 2; }
done
case $minutes in '' | *[!0-9]*) echo "netsoak: MINUTES is a whole number" >&2; exit 2 ;; esac
[ "$minutes" -ge 2 ] || { echo "netsoak: at least 2 minutes" >&2; exit 2; }

export QUELVARINEWADDIR=${QUELVARINEWADDIR:-$root/$build/data}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

work=$(mktemp -d /tmp/netsoak.XXXXXX)
port=$((20000 + RANDOM % 20000))
seconds=$((minutes * 60))
clients=8
offline=(+stunserver "" +holepunchserver "")
declare -a pids proxypids rss
pids=()
proxypids=()

stop_all() {
	for pid in "${pids[@]}" "${proxypids[@]}" ${serverpid:+"$serverpid"}; do
		[ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null
		[ -n "$pid" ] && kill "$pid" 2>/dev/null
	done
	sleep 2
	for pid in "${pids[@]}" "${proxypids[@]}" ${serverpid:+"$serverpid"}; do
		[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
	done
}
trap 'stop_all; exit 3' INT TERM

echo "netsoak: $minutes minutes on 127.0.0.1:$port, logs in $work"
mkdir -p "$work/server"
"$game" -dedicated -server -nolog -noconsole -home "$work/server" -port "$port" -bindaddr 127.0.0.1 "${offline[@]}" \
	+maxplayers 16 +bots "${NETSOAK_BOTS:-Lv.5}" +joindelay 0 +blamecfail On +inttime 8 +votetime 10 -warp MAP01 \
	</dev/null >"$work/server.log" 2>&1 &
serverpid=$!

for _ in $(seq 60); do
	grep -q 'Map is now' "$work/server.log" 2>/dev/null && break
	sleep 1
done
grep -q 'Map is now' "$work/server.log" || { echo "netsoak: the server did not start" >&2; stop_all; exit 2; }

# Client i (1..8) joins directly, or through a lossy, delayed proxy for the last two.
start_client() {
	local i=$1 target=$port
	mkdir -p "$work/client$i"
	if [ "$i" -gt $((clients - 2)) ] && [ -z "${proxypids[$i]:-}" ]; then
		"$proxy" "$port" -loss 5 -delay 100 -delayms 100 -seed "$i" -seconds $((seconds + 120)) \
			>"$work/proxy$i.log" 2>&1 &
		proxypids[$i]=$!
		for _ in $(seq 20); do
			grep -q '^netproxy: port' "$work/proxy$i.log" 2>/dev/null && break
			sleep 0.2
		done
	fi
	if [ -n "${proxypids[$i]:-}" ]; then
		target=$(sed -n 's/^netproxy: port \([0-9]*\) .*/\1/p' "$work/proxy$i.log")
	fi
	"$game" -nolog -noconsole -noaudio -home "$work/client$i" -connect "127.0.0.1:$target" -bindaddr 127.0.0.1 \
		"${offline[@]}" +name "Soak$i" </dev/null >>"$work/client$i.log" 2>&1 &
	pids[$i]=$!
}

for i in $(seq $clients); do
	start_client "$i"
	sleep 3
done

resident() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$1/status" 2>/dev/null || echo 0; }
count() { grep -c -- "$1" "$2" 2>/dev/null || true; }

table() {
	local minute=$1 line
	printf '\n-- minute %d --\n' "$minute"
	printf '%-8s %8s %6s %6s %6s %8s\n' who "RSS MiB" left delay synch rounds
	printf '%-8s %8s %6s %6s %6s %8s\n' server "$(resident "$serverpid")" \
		"$(count 'left the game (' "$work/server.log")" "$(count 'Broke delay limit' "$work/server.log")" \
		"$(count 'Synch failure' "$work/server.log")" "$(count 'The round has ended.' "$work/server.log")"
	for i in $(seq $clients); do
		line=$(resident "${pids[$i]}")
		rss[$i]="${rss[$i]:-} $line"
		printf '%-8s %8s %6s %6s %6s %8s\n' "Soak$i" "$line" "$(count "Soak$i left the game" "$work/server.log")" \
			"$(count "Soak$i left the game (Broke delay limit)" "$work/server.log")" \
			"$(count 'Game state reloaded' "$work/client$i.log")" "$(count 'Map is now' "$work/client$i.log")"
	done
	serverrss="${serverrss:-} $(resident "$serverpid")"
}

start=$(date +%s)
killed=0 stopped=0 first=1 rejoined4=0
while :; do
	elapsed=$(($(date +%s) - start))
	[ "$elapsed" -ge "$seconds" ] && break
	# At 90 seconds client 3 is killed and started again; at two and a half minutes client 4 stops for 20 seconds.
	if [ $killed -eq 0 ] && [ "$elapsed" -ge 90 ]; then
		kill -KILL "${pids[3]}" 2>/dev/null
		wait "${pids[3]}" 2>/dev/null
		echo "netsoak: client 3 killed at ${elapsed}s and started again"
		sleep 5
		start_client 3
		killed=1
	fi
	if [ $stopped -eq 0 ] && [ "$elapsed" -ge 150 ]; then
		kill -STOP "${pids[4]}"
		echo "netsoak: client 4 stopped at ${elapsed}s for 20 seconds"
		sleep 20
		kill -CONT "${pids[4]}"
		stopped=1
		sleep 10
		# Dropped meanwhile, it joins again as a player would.
		if grep -q 'Soak4 left the game' "$work/server.log"; then
			kill -KILL "${pids[4]}" 2>/dev/null
			wait "${pids[4]}" 2>/dev/null
			echo "netsoak: client 4 was dropped while stopped and starts again"
			start_client 4
			rejoined4=1
		fi
	fi
	# The memory after the first minute is the level the rest is measured against.
	if [ $first -eq 1 ] && [ "$elapsed" -ge 60 ]; then
		table 1
		first=0
	fi
	if [ "$elapsed" -gt 60 ] && [ $((elapsed % 600)) -lt 5 ]; then
		table $((elapsed / 60))
		sleep 5
	fi
	sleep 1
done
table "$minutes"

# The verdict.
verdict=0
fail() { echo "FAIL: $*"; verdict=1; }
for i in $(seq $clients); do
	joins=1
	[ "$i" -eq 3 ] && joins=2 # before and after its restart
	[ "$i" -eq 4 ] && [ $rejoined4 -eq 1 ] && joins=2
	[ "$(count 'Join accepted' "$work/client$i.log")" -ge $joins ] || fail "Soak$i did not get in"
	kill -0 "${pids[$i]}" 2>/dev/null || fail "Soak$i is no longer running"
done
for i in $(seq $clients); do
	# The killed and the stopped client lag while they are gone: the server may drop them for it.
	[ "$i" -eq 3 ] || [ "$i" -eq 4 ] && continue
	[ "$(count "Soak$i left the game" "$work/server.log")" -eq 0 ] || fail "Soak$i was dropped"
done
[ "$(count 'Synch failure' "$work/server.log")" -eq 0 ] || fail "consistency failures"
kill -0 "$serverpid" 2>/dev/null || fail "the server is no longer running"
maps=$(count 'Map is now' "$work/server.log")
ended=$(count 'The round has ended.' "$work/server.log")
[ "$ended" -ge 1 ] && [ "$ended" -ge $((maps - 1)) ] || fail "$maps levels started, $ended rounds ended"
# Flat memory: the last figure within 10 MiB of the one after the first minute.
flat() {
	local name=$1 list=$2 firstrss lastrss
	read -r -a values <<<"$list"
	firstrss=${values[0]:-0}
	lastrss=${values[${#values[@]} - 1]:-0}
	[ "$lastrss" -le $((firstrss + 10)) ] || fail "$name grew from $firstrss to $lastrss MiB"
}
flat server "$serverrss"
for i in $(seq $clients); do
	# The restarted clients' first figures are of their first runs.
	[ "$i" -eq 3 ] || [ "$i" -eq 4 ] && continue
	flat "Soak$i" "${rss[$i]}"
done
stop_all
if [ $verdict -eq 0 ]; then
	echo "PASS: every client got in, none dropped, no consistency failure, $ended rounds ended, memory flat"
fi
exit $verdict
