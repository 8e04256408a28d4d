#!/usr/bin/env bash
# Installs, builds and runs the whole test suite. Display tests run under Xvfb.
# $YRVO_JOBS caps the parallel compiles and tests (default: every processor).
# tools/test.sh --sanitize runs the whole suite under the sanitizers instead (below).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${YRVO_JOBS:-$(nproc)}

# Each stage's wall time, printed when it ends and again, with the total, at the end.
stage_names=()
stage_secs=()
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "=== $name"
  "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    name="$name (failed)"
  fi
  stage_names+=("$name")
  stage_secs+=($((SECONDS - start)))
  echo "=== $name: $((SECONDS - start)) s"
  return "$status"
}
report() {
  local i
  echo "=== stage times"
  for i in "${!stage_names[@]}"; do
    printf '%-52s %4d min %02d s\n' "${stage_names[$i]}" $((stage_secs[i] / 60)) $((stage_secs[i] % 60))
  done
  printf '%-52s %4d min %02d s\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
}
# The virtual X displays the window tests run on, stopped however the script ends.
display_pids=()
stop_displays() {
  local pid
  for pid in "${display_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  display_pids=()
}
trap 'stop_displays; report' EXIT

# Starts an Xvfb on a free display number, which it writes into the file. Its screen holds a
# 1920 x 1080 window whole, the largest the window tests open.
start_display() {
  local numberfile=$1 i
  rm -f "$numberfile"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
  display_pids+=($!)
  for i in $(seq 100); do
    if [ -s "$numberfile" ]; then
      return 0
    fi
    sleep 0.1
  done
  echo "an X display did not start" >&2
  return 1
}
# Runs CTest in the build tree $1 with $2 virtual X displays: CTest hands each
# window test one display from a resource file, so that many of them run at
# once and never share a keyboard. The rest of the arguments go to CTest.
ctest_on_displays() {
  local tree=$1 lanes=$2 spec="$root/$1/x_displays.json" numbers=() n i entries="" status=0
  shift 2
  for i in $(seq "$lanes"); do
    start_display "$root/$tree/x_display_$i" || { stop_displays; return 1; }
    n=$(head -n 1 "$root/$tree/x_display_$i")
    numbers+=("$n")
    entries+="${entries:+, }{\"id\": \"x$n\", \"slots\": 1}"
  done
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s]}]}\n' "$entries" >"$spec"
  (cd "$root/$tree" && DISPLAY=":${numbers[0]}" YRVO_X_DISPLAY_LANES=1 ctest --resource-spec-file "$spec" "$@") ||
    status=$?
  stop_displays
  return "$status"
}

# tools/test.sh --sanitize: instead of the stages below, the test programs built
# with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $YRVO_SANITIZE_DIR), then the whole suite with leak checking: the headless
# program as one shard per job, each in one process (a process per test, as
# CTest starts them, takes hours under the sanitizers), the layer tests, and the
# display tests through CTest under Xvfb. Not one of CI's stages.
if [ "${1:-}" = "--sanitize" ]; then
  shift
  san_dir=${YRVO_SANITIZE_DIR:-build-asan}
  stage "set-up" tools/setup.sh
  stage "sanitizer build (test programs)" env YRVO_BUILD_DIR="$san_dir" YRVO_TARGETS=yrvo_test_programs \
    tools/build.sh -DYRVO_SANITIZE=ON -DYRVO_BUILD_BENCH=OFF "$@"
  echo "sanitizer run on commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo ' (with changes)')"
  # The settings CTest gives the sanitizer tree's tests (tests/CMakeLists.txt says why).
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:fast_unwind_on_malloc=0:print_suppressions=0" \
    GALLIUM_DRIVER=softpipe DRAW_USE_LLVM=0 YRVO_TEST_TIME_SCALE=8
  headless_stage() {
    local shard failed=0
    local -a pids=()
    for ((shard = 0; shard < jobs; shard++)); do
      # (A death test's child checks for leaks at its end: it sees what the shard's earlier tests lost.)
      GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard "$san_dir/tests/yrvo_tests" --gtest_brief=1 \
        >"$san_dir/sanitize-shard-$shard.log" 2>&1 &
      pids+=($!)
    done
    for shard in "${!pids[@]}"; do
      wait "${pids[$shard]}" || { failed=1; tail -n 80 "$san_dir/sanitize-shard-$shard.log"; }
      grep -E '^\[ *(PASSED|FAILED) *\]|tests? ran|ERROR: (Leak|Address)Sanitizer|runtime error' \
        "$san_dir/sanitize-shard-$shard.log" | sed "s/^/shard $shard: /" || true
    done
    return "$failed"
  }
  # Every stage runs; the command fails when one did.
  san_status=0
  stage "headless tests under ASan and UBSan" headless_stage || san_status=1
  stage "layer tests under ASan and UBSan" "$san_dir/tests/layers/yrvo_layer_tests" --gtest_brief=1 || san_status=1
  # The window tests on $YRVO_DISPLAY_LANES displays (default 3) side by side.
  display_stage() {
    ctest_on_displays "$san_dir" "${YRVO_DISPLAY_LANES:-3}" -L display --output-on-failure --parallel "${YRVO_DISPLAY_LANES:-3}"
  }
  stage "display tests under ASan, UBSan and Xvfb" display_stage || san_status=1
  exit "$san_status"
fi

stage "set-up" tools/setup.sh
# The code format first: it takes seconds.
stage "format check" tools/format.sh --check
# Every tree links with lld: the fuzz targets and the benchmarks each hold the
# whole engine, and GNU ld takes several times as long over them.
lld=-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
# Warnings fail the build: the tree is kept free of them. This stage builds
# what CTest runs; the benchmarks and the tools no test starts come later.
stage "main build (test programs)" env YRVO_TARGETS=yrvo_test_programs tools/build.sh -DYRVO_WERROR=ON "$lld" "$@"
dir=${YRVO_BUILD_DIR:-build}

# The thread pool and its task queue, and the blend tables read from pool
# workers, again under ThreadSanitizer (only their own test program is built
# there, at -O1 with line tables, as ThreadSanitizer advises).
tsan_dir=build-tsan
tsan_build() {
  cmake -S . -B "$tsan_dir" -G Ninja -DYRVO_TSAN=ON -DYRVO_BUILD_BENCH=OFF "$lld" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null &&
    cmake --build "$tsan_dir" --parallel "$jobs" --target yrvo_pool_tests
}
tsan_run() {
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan_dir/tests/yrvo_pool_tests"
}

# The determinism digests again from clang's Release build: the simulation must
# agree to the bit across compilers and build types. They are built in the fuzz
# targets' tree (tools/fuzz.sh), so clang compiles the engine once, with
# AddressSanitizer and UndefinedBehaviorSanitizer on.
# The program runs as one shard per job, side by side.
clang_stage() {
  local fuzz_dir=${YRVO_FUZZ_DIR:-build-fuzz} shard failed=0
  local -a pids=()
  tools/fuzz.sh --configure
  cmake --build "$fuzz_dir" --parallel "$jobs" --target yrvo_digest_tests
  for ((shard = 0; shard < jobs; shard++)); do
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard "$fuzz_dir/tests/yrvo_digest_tests" --gtest_brief=1 &
    pids+=($!)
  done
  for shard in "${pids[@]}"; do
    wait "$shard" || failed=1
  done
  return "$failed"
}

# While CTest runs, the work that only computes runs beside it at idle priority
# (SCHED_IDLE, nice 19, idle I/O): the ThreadSanitizer tree's build, clang's
# build with the digest tests, and the benchmarks and the tools no test starts
# (compiled, never run; YRVO_SKIP_BENCH=1 leaves them out, CI always builds
# them). Most of CTest's time is the programs' own game time, one window test
# after another; the compilers take the processor time the tests leave, and a
# test that wakes has its processor back at once. Whatever times itself (the
# thread pool's tests under ThreadSanitizer, the fuzz targets' seconds) runs
# after, alone. The side's stages print into $dir/beside-ctest.log, shown
# when CTest ends, and have rows of their own in the table.
beside_log=$root/$dir/beside-ctest.log
beside_rows=$root/$dir/beside-ctest.rows
beside_ctest() {
  trap - EXIT
  chrt --idle -p 0 "$BASHPID" >/dev/null || true
  renice -n 19 -p "$BASHPID" >/dev/null || true
  ionice -c 3 -p "$BASHPID" || true
  stage_names=()
  stage_secs=()
  local status=0 i
  stage "ThreadSanitizer build (beside CTest)" tsan_build || status=1
  stage "clang Release digest tests (beside CTest)" clang_stage || status=1
  if [ "${YRVO_SKIP_BENCH:-0}" != 1 ]; then
    stage "benchmarks and tools (beside CTest)" cmake --build "$dir" --parallel "$jobs" || status=1
  fi
  for i in "${!stage_names[@]}"; do
    printf '%s\t%s\n' "${stage_names[$i]}" "${stage_secs[$i]}"
  done >"$beside_rows"
  return "$status"
}
rm -f "$beside_rows"
beside_ctest >"$beside_log" 2>&1 &
beside_pid=$!

# Everything through CTest. The window tests run on virtual X displays of their
# own, $YRVO_DISPLAY_LANES of them (default 2): CTest hands each window test one
# display from a resource file, so two of them run at once and never share a
# keyboard; the rest run in parallel beside them. No test is run a second time:
# the window tests wait on the game's own state, and a test that fails once
# shows a fault of the test or of the program.
ctest_stage() {
  ctest_on_displays "$dir" "${YRVO_DISPLAY_LANES:-2}" --output-on-failure --parallel "$jobs"
}
status=0
stage "CTest under Xvfb" ctest_stage || status=1

# The side's rows join the table, after a row for the wait on it once CTest ended.
beside_status=0
stage "wait for the stages beside CTest" wait "$beside_pid" || beside_status=1
cat "$beside_log"
if [ -f "$beside_rows" ]; then
  while IFS=$'\t' read -r name secs; do
    stage_names+=("$name")
    stage_secs+=("$secs")
  done <"$beside_rows"
fi
if [ "$status" -ne 0 ] || [ "$beside_status" -ne 0 ]; then
  exit 1
fi

stage "ThreadSanitizer pool tests" tsan_run

# Every fuzz target for a few seconds, in clang's tree.
stage "fuzz targets" tools/fuzz.sh
