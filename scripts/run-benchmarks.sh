#!/usr/bin/env bash
# Runs every benchmark of a release build, one after the other.
set -euo pipefail
build_dir=${1:-build/release}
shopt -s nullglob
benches=("$build_dir"/bench/*)
if [ ${#benches[@]} -eq 0 ]; then
  echo "No benchmark built in $build_dir/bench."
  exit 0
fi
for bench in "${benches[@]}"; do
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2
done
