#!/usr/bin/env bash
# Runs each workload of bench/blua/lua/ with blua and with Debian's lua5.1 (a
# black-box reference), best of 3 each, checks that their outputs agree and
# prints the time and peak-memory ratios; then compares bluac -p with
# luac5.1 -p on a large generated script. Memory is counted above each
# interpreter's empty-script baseline.
#
#   bench/blua/blua_vs_ref.sh [build dir]   (default build-release)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-release}
blua=$dir/tools/blua/blua
bluac=$dir/tools/bluac/bluac
for tool in "$blua" "$bluac" lua5.1 luac5.1 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/setup.sh installs the references)"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# best of 3: prints "seconds kilobytes" (peak resident set)
measure() {
  local best_t="" best_m=""
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$scratch/t" "$@" >"$scratch/out" 2>/dev/null || true
    read -r t m <"$scratch/t"
    if [ -z "$best_t" ] || awk "BEGIN{exit !($t < $best_t)}"; then best_t=$t; fi
    if [ -z "$best_m" ] || [ "$m" -lt "$best_m" ]; then best_m=$m; fi
  done
  echo "$best_t $best_m"
}

ratio() { awk "BEGIN{ if ($2 <= 0) print \"-\"; else printf \"%.2f\", $1 / $2 }"; }

: >"$scratch/empty.lua"
read -r _ base_ours < <(measure "$blua" "$scratch/empty.lua")
read -r _ base_ref < <(measure lua5.1 "$scratch/empty.lua")
printf "baseline memory: blua %d KB, lua5.1 %d KB\n\n" "$base_ours" "$base_ref"
printf "%-10s %9s %9s %7s %10s %10s %7s\n" workload "blua s" "ref s" ratio "blua KB" "ref KB" ratio
status=0
for script in bench/blua/lua/*.lua; do
  name=$(basename "$script" .lua)
  "$blua" "$script" >"$scratch/ours.txt" 2>&1 || true
  lua5.1 "$script" >"$scratch/ref.txt" 2>&1 || true
  if ! cmp -s "$scratch/ours.txt" "$scratch/ref.txt"; then
    echo "$name: outputs differ"; diff "$scratch/ours.txt" "$scratch/ref.txt" | head -5; status=1; continue
  fi
  read -r t_ours m_ours < <(measure "$blua" "$script")
  read -r t_ref m_ref < <(measure lua5.1 "$script")
  m_ours=$((m_ours - base_ours)); m_ref=$((m_ref - base_ref))
  printf "%-10s %9s %9s %7s %10d %10d %7s\n" "$name" "$t_ours" "$t_ref" "$(ratio "$t_ours" "$t_ref")" \
    "$m_ours" "$m_ref" "$(ratio "$m_ours" "$m_ref")"
done

# the compiler alone: a long generated script, checked for syntax only
for i in $(seq 1 60000); do
  echo "function f$i(a, b) if a > b then return a - b elseif a == b then return {a, b, x = \"s$i\"} end return a * b + $i end"
done >"$scratch/big.lua"
read -r t_ours m_ours < <(measure "$bluac" -p "$scratch/big.lua")
read -r t_ref m_ref < <(measure luac5.1 -p "$scratch/big.lua")
printf "%-10s %9s %9s %7s %10d %10d %7s\n" "bluac -p" "$t_ours" "$t_ref" "$(ratio "$t_ours" "$t_ref")" \
  "$m_ours" "$m_ref" "$(ratio "$m_ours" "$m_ref")"
exit $status
