#!/usr/bin/env bash
# The main job: the host program drives a whole prescan and scan through the
# driver. Until that program exists, the benchmarks of what is built run instead.
set -euo pipefail
build_dir=${1:-build/release}
if [ -x "$build_dir/bin/zscan" ]; then
  exec "$build_dir/bin/zscan"
fi
echo "The zscan host program is not built yet: running the benchmarks of the libraries built so far."
exec "$(dirname "$0")/run-benchmarks.sh" "$build_dir"
