# The verdict at the end of tools/fuzz.sh, on libFuzzer's log and status
# alone, so that a test (tests/tools/fuzzverdict.sh) can give it runs of every
# kind without building or running the fuzzer. Sourced, not run:
#
#   . tools/fuzzverdict.sh
#   fuzz_verdict LOG STATUS RUNS BOUND
#
# LOG is what libFuzzer said, STATUS its exit status, RUNS the inputs asked
# for and BOUND the seconds it had. A run passes only when the fuzzer ended
# cleanly after trying all RUNS inputs: the verdict says so on standard
# output and returns 0. Otherwise it says why on standard error and returns
# the fuzzer's own status for a finding, 1 for a run that the bound ended
# early.
fuzz_verdict() {
  fuzz_log=$1 fuzz_status=$2 fuzz_runs=$3 fuzz_bound=$4
  if [ "$fuzz_status" -ne 0 ]; then
    echo "fuzz.sh: the fuzzer found a fault (status $fuzz_status); the input is in build-fuzz/findings" >&2
    return "$fuzz_status"
  fi
  # Stopped by the bound, libFuzzer ends as cleanly as after its last input;
  # only the count of inputs it tried tells the two apart.
  fuzz_done=$(sed -n 's/^Done \([0-9][0-9]*\) runs in .*/\1/p' "$fuzz_log" | tail -n 1)
  if [ -z "$fuzz_done" ] || [ "$fuzz_done" -lt "$fuzz_runs" ]; then
    echo "fuzz.sh: the bound of $fuzz_bound seconds ended the run after ${fuzz_done:-no} of $fuzz_runs inputs;" \
      "the fuzzer has grown slow, or the machine is far too busy" >&2
    return 1
  fi
  echo "fuzz.sh: $fuzz_done inputs tried, no finding"
}
