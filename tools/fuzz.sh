#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang into build/fuzz (or
# $TILL_FUZZ_BUILD_DIR) and runs each for SECONDS (default 60) on its seed corpus.
# New inputs are kept in the build folder, crashing ones beside them; the seeds in
# the repository stay as they are; a target with a dictionary in tests/fuzz/dictionaries
# gets it. Exits non-zero when any target found a fault.
#
#   tools/fuzz.sh [SECONDS [TARGET...]]     TILL_FUZZ_JOBS: targets run at once (1)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TILL_FUZZ_BUILD_DIR:-${TILL_BUILD_DIR:-$top/build}/fuzz}
seconds=${1:-60}
[ $# -eq 0 ] || shift
targets=${*:-$(ls "$top/tests/fuzz/corpus")}
jobs=${TILL_FUZZ_JOBS:-1}

CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILL_FUZZ=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets

fuzz_one() {
  name=$1
  work="$build/runs/$name"
  mkdir -p "$work/corpus" "$work/crashes"
  dictionary="$top/tests/fuzz/dictionaries/$name.dict"
  set --
  [ ! -f "$dictionary" ] || set -- -dict="$dictionary"
  if "$build/tests/fuzz/$name" "$@" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
       -artifact_prefix="$work/crashes/" "$work/corpus" "$top/tests/fuzz/corpus/$name" >"$work/log" 2>&1; then
    verdict="no fault"
  else
    verdict="FAULT, see $work/log and $work/crashes/"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  echo "$name: ${runs:-?} executions in ${seconds} s, $verdict"
  [ "$verdict" = "no fault" ]
}

status=0
running=0
pids=""
for name in $targets; do
  fuzz_one "$name" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    for pid in $pids; do wait "$pid" || status=1; done
    pids=""
    running=0
  fi
done
for pid in $pids; do wait "$pid" || status=1; done
exit $status
