#!/usr/bin/env bash
# Runs every benchmark program of a release build, one after the other.
set -euo pipefail
build_dir=${1:-build/release}
ran=0
for bench in "$build_dir"/bench/*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2
  ran=$((ran + 1))
done
if [ "$ran" -eq 0 ]; then
  echo "No benchmark built in $build_dir/bench."
fi
