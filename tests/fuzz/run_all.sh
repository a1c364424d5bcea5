#!/usr/bin/env bash
# Fuzzes each loader's target in turn for SECONDS (make fuzz): one summary
# line per target, or the report's key lines and where the finding was left.
#
#   tests/fuzz/run_all.sh BUILD SECONDS
set -u
build=${1:?build dir}
seconds=${2:?seconds}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/fuzz"
for t in wave ogg png; do
  echo "== fuzz-$t for $seconds s"
  log=$build/fuzz/$t.log
  if bash "$here/run.sh" "$build" "$t" "$seconds" > "$log" 2>&1; then
    grep -E '^#[0-9]+ +DONE|^stat::number_of_executed_units' "$log"
  else
    grep -E '^==[0-9]+==ERROR|broken promise|SUMMARY' "$log"
    echo "fuzz-$t: a finding, see $log and $build/fuzz/findings/$t/"
    exit 1
  fi
done
