#!/usr/bin/env bash
# Runs every benchmark program of a release build, one after the other. A program that fails does not
# stop the others: the run ends non-zero afterwards, naming each one that failed and how.
set -uo pipefail
build_dir=${1:-build/release}
ran=0
failed=()
for bench in "$build_dir"/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  name=$(basename "$bench")
  echo "== $name"
  "$bench" --benchmark_min_time=0.2
  status=$?
  ran=$((ran + 1))
  if [ "$status" -ne 0 ]; then
    echo "== $name failed (exit status $status)"
    failed+=("$name (exit status $status)")
  fi
done
if [ "$ran" -eq 0 ]; then
  echo "No benchmark built in $build_dir/bench."
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "${#failed[@]} of $ran benchmark programs failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "All $ran benchmark programs ran."
