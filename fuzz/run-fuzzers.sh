#!/usr/bin/env bash
# run-fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]: runs each fuzz target of a
# TQ_FUZZ build (all of them unless named) for SECONDS, growing a scratch
# corpus under BUILD_DIR from the checked-in seeds, which stay untouched. Stops
# at the first finding; its input is left in BUILD_DIR/fuzz-findings/<target>/.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
here=$(cd "$(dirname "$0")" && pwd)
# Reports name functions and lines when a symbolizer is there.
ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)}
export ASAN_SYMBOLIZER_PATH

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/bin/fuzz_*; do
    targets+=("${program##*/fuzz_}")
  done
fi

for name in "${targets[@]}"; do
  program=$build/bin/fuzz_$name
  [ -x "$program" ] || { echo "no fuzz target $name in $build"; exit 1; }
  corpus=$build/fuzz-corpus/$name
  findings=$build/fuzz-findings/$name
  mkdir -p "$corpus" "$findings"
  echo "== $name for ${seconds}s"
  seeds=("$here/corpus/$name")
  [ -d "$here/findings/$name" ] && seeds+=("$here/findings/$name")
  # A slow input counts as a finding: no parser should take seconds on a few KiB. A sequence of driver
  # calls runs prescans and scans against the simulator: minutes of processor time are a hang.
  timeout=10 rss=2048 options=() asan=detect_leaks=1
  [ "$name" = zscan_sequence ] && timeout=300 rss=4096
  # A whole diagnostic record is some 48 KiB: its inputs may grow past one from the start (libFuzzer would
  # keep them to the longest seed until new finds dry up). Each input builds a diagnostic page of some MiB: a
  # quarantine of a few pages still catches a freed one used within its input, and spares every input
  # faulting fresh memory in (twice the inputs a second).
  if [ "$name" = record_files ]; then
    options+=(-max_len=65536 -len_control=0)
    asan+=:quarantine_size_mb=64
  fi
  if ! ASAN_OPTIONS=$asan UBSAN_OPTIONS=print_stacktrace=1 \
      "$program" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" -print_final_stats=1 \
      ${options[@]+"${options[@]}"} -artifact_prefix="$findings/" "$corpus" "${seeds[@]}"; then
    echo "fuzz target $name found a fault; its input is in $findings"
    exit 1
  fi
done
echo "fuzz: every target ran ${seconds}s without a finding"
