#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (or $YRVO_FUZZ_DIR), writes
# their starting corpora and runs each for $YRVO_FUZZ_SECONDS seconds (default 4).
# The runs together take at most $YRVO_FUZZ_BUDGET seconds (default 240): with
# more targets than fit, each gets an equal share (at least one second). The
# targets run $YRVO_JOBS side by side, so the wall time is that over the jobs.
# Each target may hold at most $YRVO_FUZZ_MEMORY_MB megabytes (default 2048): its
# resident size, and any one allocation; past that libFuzzer stops it with the input.
# Extra arguments go to every target (e.g. -runs=1000). A crash stops the script
# and leaves its input as crash-* in the target's folder under build-fuzz/findings/.
# Each run's last status line (executions per second, resident size) is printed.
# Every target links the whole engine with the sanitizers (some 50 MB each), so
# they are built a few at a time and each is deleted after its run, unless
# YRVO_FUZZ_KEEP=1; a target that found a fault is kept.
#
# The same clang tree serves tools/test.sh's digest check: configure it with
# tools/fuzz.sh --configure (what this script does first).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${YRVO_FUZZ_DIR:-build-fuzz}
# Release with line tables: the digest check wants clang's optimised build, and
# a crash's stack names its lines. Linked with lld: every target holds the
# whole engine, and GNU ld takes several times as long over each.
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-gline-tables-only -DCMAKE_CXX_FLAGS=-gline-tables-only \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DYRVO_FUZZ=ON -DYRVO_BUILD_TESTS=ON -DYRVO_BUILD_BENCH=OFF -DYRVO_WERROR=ON >/dev/null
if [ "${1:-}" = "--configure" ]; then
  exit 0
fi
jobs=${YRVO_JOBS:-$(nproc)}
build() { cmake --build "$dir" --parallel "$jobs" --target "$@"; }
# The lists have no closing newline, so read answers "end of file" as they end.
IFS=';' read -r -a targets <"$dir/fuzz/targets.txt" || true
IFS=';' read -r -a seeded <"$dir/fuzz/seeded.txt" || true
has_seeds() {
  local name
  for name in "${seeded[@]}"; do
    [ "$name" = "$1" ] && return 0
  done
  return 1
}
seconds=${YRVO_FUZZ_SECONDS:-4}
memory=${YRVO_FUZZ_MEMORY_MB:-2048}
budget=${YRVO_FUZZ_BUDGET:-240}
share=$((budget / ${#targets[@]}))
if [ "$share" -lt 1 ]; then
  share=1
fi
if [ "$seconds" -gt "$share" ]; then
  echo "fuzz: ${#targets[@]} targets share ${budget}s: ${share}s each"
  seconds=$share
fi
corpus="$(pwd)/$dir/corpus"
rm -rf "$corpus"
build fuzz_make_seeds
"$dir/fuzz/fuzz_make_seeds" "$corpus"
if [ "${YRVO_FUZZ_KEEP:-0}" != 1 ]; then
  rm -f "$dir/fuzz/fuzz_make_seeds"
fi
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"

# Seeds, then runs, one target: its programs are deleted after a clean run.
run_target() {
  local target=$1 findings="$(pwd)/$dir/findings/$1"
  local -a programs=("$dir/fuzz/fuzz_$target")
  mkdir -p "$findings" "$corpus/$target"
  if has_seeds "$target"; then
    programs+=("$dir/fuzz/fuzz_${target}_seeds")
    "$dir/fuzz/fuzz_${target}_seeds" "$corpus/$target" >/dev/null
  fi
  echo "fuzz_$target: ${seconds}s"
  # An input that runs for two minutes is a hang, a finding like a crash; the limit also keeps one such input
  # from holding the stage for libFuzzer's own twenty minutes.
  if ! "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=120 -print_final_stats=0 -close_fd_mask=1 -detect_leaks=0 \
    -rss_limit_mb="$memory" -malloc_limit_mb="$memory" \
    -artifact_prefix="$findings/" "${extra[@]}" "$corpus/$target" 2>"$findings/log.txt"; then
    tail -n 60 "$findings/log.txt"
    echo "fuzz_$target found a fault; input in $findings/"
    return 1
  fi
  grep -E '^#[0-9]+' "$findings/log.txt" | tail -n 1 | sed "s/^/  /" || true
  if [ "${YRVO_FUZZ_KEEP:-0}" != 1 ]; then
    rm -f "${programs[@]}"
  fi
}

extra=("$@")
mkdir -p "$dir/findings"
# At most six side by side: each may hold $memory megabytes.
batch=$((jobs < 2 ? 2 : (jobs > 6 ? 6 : jobs)))
for ((first = 0; first < ${#targets[@]}; first += batch)); do
  group=("${targets[@]:first:batch}")
  names=()
  for target in "${group[@]}"; do
    names+=("fuzz_$target")
    if has_seeds "$target"; then
      names+=("fuzz_${target}_seeds")
    fi
  done
  build "${names[@]}"
  # The batch's targets run side by side, one a job, each for its own seconds;
  # their output is printed in order once all have ended.
  pids=()
  for target in "${group[@]}"; do
    run_target "$target" >"$dir/findings/$target.out" 2>&1 &
    pids+=($!)
  done
  failed=0
  for index in "${!pids[@]}"; do
    wait "${pids[$index]}" || failed=1
    cat "$dir/findings/${group[$index]}.out"
    rm -f "$dir/findings/${group[$index]}.out"
  done
  # A fault stops the script once its batch has ended.
  if [ "$failed" -ne 0 ]; then
    exit 1
  fi
done
