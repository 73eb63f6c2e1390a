#!/usr/bin/env bash
# Runs the test suite of a build tree several rounds on a loaded machine: more test jobs than processors
# and a busy loop on every processor, so that a test depending on the machine's speed shows. Prints which
# tests failed in which round and ends non-zero when any did.
#
#   scripts/stress.sh [BUILD_DIR]         (default build/debug)
#   STRESS_ROUNDS   rounds of the whole suite (5)
#   STRESS_JOBS     ctest's jobs (twice the processors)
#   STRESS_HOGS     busy loops beside the tests (one per processor; 0: none, on a machine busy already)
#   STRESS_TESTS    ctest's selection ("-LE road"; empty: every test)
#   STRESS_FUZZ     1: after the rounds, every fuzz target a few seconds under the same load (clang-16 only)
set -uo pipefail
build_dir=${1:-build/debug}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
processors=$(nproc)
rounds=${STRESS_ROUNDS:-5}
jobs=${STRESS_JOBS:-$((2 * processors))}
hogs=${STRESS_HOGS:-$processors}
tests=${STRESS_TESTS--LE road}
fuzz=${STRESS_FUZZ:-1}

if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
  echo "stress: no test tree in $build_dir (build it first)" >&2
  exit 2
fi
build_dir=$(cd "$build_dir" && pwd)
log_dir=$build_dir/stress
rm -rf "$log_dir"
mkdir -p "$log_dir"

# The busy loops are this script's own children, stopped by their process ids on every way out.
hog_pids=()
stop_hogs() {
  local pid
  for pid in "${hog_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${hog_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  hog_pids=()
}
trap stop_hogs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for ((i = 0; i < hogs; ++i)); do
  bash -c 'while :; do :; done' &
  hog_pids+=($!)
done
echo "stress: $rounds rounds of ctest -j $jobs $tests in $build_dir, $hogs busy loops on $processors processors"

# As make test runs the suite.
export TQ_SWEEP_SAMPLE=${TQ_SWEEP_SAMPLE:-108}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

declare -A failed_rounds=()
summary=()
for ((round = 1; round <= rounds; ++round)); do
  start=$(date +%s)
  # shellcheck disable=SC2086 # the selection is several words
  (cd "$build_dir" && ctest --output-on-failure -j "$jobs" --timeout 600 $tests) >"$log_dir/round-$round.log" 2>&1
  status=$?
  failed_log=$build_dir/Testing/Temporary/LastTestsFailed.log
  failed=()
  if [ "$status" -ne 0 ] && [ -f "$failed_log" ]; then
    cp "$failed_log" "$log_dir/round-$round.failed"
    while IFS=: read -r _ name; do
      [ -n "$name" ] && failed+=("$name")
    done <"$failed_log"
  fi
  if [ "$status" -ne 0 ] && [ "${#failed[@]}" -eq 0 ]; then
    failed=("(ctest itself, exit status $status: see $log_dir/round-$round.log)")
  fi
  line="round $round ($(($(date +%s) - start)) s): "
  if [ "${#failed[@]}" -eq 0 ]; then
    line+="every test passed"
  else
    line+="${#failed[@]} failed: ${failed[*]}"
    for name in "${failed[@]}"; do
      failed_rounds[$name]+=" $round"
    done
  fi
  echo "stress: $line"
  summary+=("$line")
done

# STRESS_FUZZ: every fuzz target for a few seconds under the same load, where the clang build can be made.
fuzz_status=0
if [ "$fuzz" = 1 ]; then
  if command -v clang++-16 >/dev/null 2>&1; then
    echo "stress: make fuzz FUZZ_SECONDS=3"
    make -C "$source_dir" fuzz FUZZ_SECONDS=3 >"$log_dir/fuzz.log" 2>&1
    fuzz_status=$?
    if [ "$fuzz_status" -ne 0 ]; then
      summary+=("fuzz: failed (exit status $fuzz_status): see $log_dir/fuzz.log")
    else
      summary+=("fuzz: every target ran")
    fi
  else
    summary+=("fuzz: skipped (no clang++-16)")
  fi
fi
stop_hogs

echo
echo "stress: summary (logs in $log_dir)"
printf '  %s\n' "${summary[@]}"
if [ "${#failed_rounds[@]}" -gt 0 ]; then
  echo "stress: tests that failed, with their rounds:"
  for name in $(printf '%s\n' "${!failed_rounds[@]}" | sort); do
    echo "  $name:${failed_rounds[$name]}"
  done
  exit 1
fi
[ "$fuzz_status" -eq 0 ] || exit 1
echo "stress: no test failed in $rounds rounds"
