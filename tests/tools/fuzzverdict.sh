#!/bin/sh
# Gives the verdict at the end of tools/fuzz.sh (tools/fuzzverdict.sh)
# libFuzzer's logs of four kinds of run and checks what it makes of each:
# its status, and the words it says on standard output for a pass or on
# standard error for a failure. The logs in fuzzlogs/ are libFuzzer's own,
# with the run's middle left out: complete.log from "tools/fuzz.sh 2000 600",
# cut.log from "tools/fuzz.sh 100000000 5", whose bound ended it;
# unfinished.log is complete.log as far as its last input, before libFuzzer's
# summary; failed.log is the target run as fuzz.sh runs it but with
# -rss_limit_mb=64, which it outgrew.
#
#   sh tests/tools/fuzzverdict.sh <source tree> <scratch folder>
set -eu
root=$1
work=$2
logs=$root/tests/tools/fuzzlogs
. "$root/tools/fuzzverdict.sh"
rm -rf "$work"
mkdir -p "$work"

# Each case: the log, the fuzzer's status, the inputs asked for, the bound in
# seconds, the verdict's status, the stream it speaks on and its words.
checked=0
failed=0
while IFS='|' read -r log status runs bound expected stream words; do
  checked=$((checked + 1))
  got=0
  fuzz_verdict "$logs/$log" "$status" "$runs" "$bound" >"$work/stdout" 2>"$work/stderr" || got=$?
  said=$(cat "$work/$stream")
  case "$said" in
  *"$words"*) heard=yes ;;
  *) heard=no ;;
  esac
  if [ "$got" -ne "$expected" ] || [ "$heard" = no ]; then
    failed=$((failed + 1))
    echo "FAIL: $log, status $status, $runs inputs in $bound s: the verdict returned $got (not $expected)" \
      "and said on standard output: $(cat "$work/stdout")" \
      "and on standard error: $(cat "$work/stderr")" \
      "where $stream should have said: $words"
  else
    echo "PASS: $log, status $status, $runs inputs in $bound s: $said"
  fi
done <<CASES
complete.log|0|2000|600|0|stdout|fuzz.sh: 2000 inputs tried, no finding
complete.log|0|2001|600|1|stderr|the bound of 600 seconds ended the run after 2000 of 2001 inputs
cut.log|0|100000000|5|1|stderr|the bound of 5 seconds ended the run after 14047 of 100000000 inputs
unfinished.log|0|2000|600|1|stderr|the bound of 600 seconds ended the run after no of 2000 inputs
failed.log|71|100000|600|71|stderr|the fuzzer found a fault (status 71); the input is in build-fuzz/findings
CASES
rm -rf "$work"
echo "$((checked - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
