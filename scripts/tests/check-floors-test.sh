#!/usr/bin/env bash
# check-floors.sh on small trees of three floors (ground, middle, top) made here: each case plants one
# file and expects the script's exit status, and for a fault the planted file named in its report.
set -uo pipefail
check=${1:-$(cd "$(dirname "$0")/.." && pwd)/check-floors.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | planted file (relative to the tree) | its include line | expected status | named in the report
cases=(
  'in order|middle/src/Page.cpp|#include "ground/Base.h"|0|'
  'same floor|top/include/top/View.h|#include "top/Other.h"|0|'
  'upward from a source|ground/src/Base.cpp|#include "middle/Page.h"|1|ground/src/Base.cpp'
  'two floors up from a header|ground/include/ground/Base.h|#include <top/View.h>|1|ground/include/ground/Base.h'
  'upward with spaces after the hash|middle/views/src/PageVue.cpp|#  include "top/View.h"|1|middle/views/src/PageVue.cpp'
  'upward from a test|ground/tests/BaseTest.cpp|#include "top/View.h"|0|'
  'upward from a test below a view|middle/views/tests/PageVueTest.cpp|#include "top/View.h"|0|'
  'a name that only starts like a floor|ground/src/Base.cpp|#include "topology/Map.h"|0|'
  'commented out|ground/src/Base.cpp|// #include "top/View.h"|0|'
)

failures=0
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file line expected named <<<"$entry"
  n=$((n + 1))
  # A tests/ folder above the tree must not exempt it.
  tree="$work/tests/case$n"
  mkdir -p "$tree/ground/src" "$tree/middle/src" "$tree/top/src" "$(dirname "$tree/$file")"
  printf '#include "ground/Base.h"\n' >"$tree/top/src/View.cpp"
  printf '%s\n' "$line" >"$tree/$file"
  report=$("$check" "$tree" ground middle top 2>&1)
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL $name: status $status, expected $expected"$'\n'"$report"
    failures=$((failures + 1))
  elif [ -n "$named" ] && ! grep -qF "$tree/$named:" <<<"$report"; then
    echo "FAIL $name: $named not named"$'\n'"$report"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done

# A floor named but missing is a usage error, not a pass.
mkdir -p "$work/missing/ground"
"$check" "$work/missing" ground upper >/dev/null 2>&1
status=$?
if [ "$status" -ne 2 ]; then
  echo "FAIL missing floor: status $status, expected 2"
  failures=$((failures + 1))
else
  echo "ok   missing floor"
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
