#!/bin/sh
# Builds the settings file's libFuzzer target (platform/fuzz) with Debian's
# clang in build-fuzz, and runs it a fixed number of times from the seed
# corpus in platform/fuzz/corpus with a fixed seed, so that every run tries
# the same inputs. Any finding fails it: a crash, the reader or writer doing
# otherwise than the line-by-line model, a leak, an input that takes more
# than a minute or 2 GiB. The input that found it is left in
# build-fuzz/findings, to be run again as
# build-fuzz/platform/fuzz/ini_fuzz build-fuzz/findings/<file>.
#
# The inputs have a bound in time as well, for a reader grown slow on the
# way: 100,000 take about 2½ minutes on a 2-core machine. A run that the
# bound ends before all its inputs are tried fails too, and says so; it
# never passes with fewer inputs than asked for.
#
#   tools/fuzz.sh [RUNS [SECONDS]]   RUNS inputs, 100,000 unless given, in at
#                                    most SECONDS, 900 unless given
set -eu
cd "$(dirname "$0")/.."
runs=${1:-100000}
bound=${2:-900}

# clang and libFuzzer go by these names on Debian 12 (clang 14) and 13
# (clang 19) alike; the build needs the game's own packages too.
ZORVIK_EXTRA_PKGS="clang libclang-rt-dev" tools/deps.sh play

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZORVIK_FUZZ=ON -DZORVIK_BENCH=OFF -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$(nproc)" --target ini_fuzz

# New inputs go to a corpus of the run's own, which starts empty, so that
# neither the checked-in seeds nor an earlier run change what this one tries.
rm -rf build-fuzz/corpus build-fuzz/findings
mkdir -p build-fuzz/corpus build-fuzz/findings
echo "Fuzzing the settings file: $runs inputs from platform/fuzz/corpus, in at most $bound seconds"
# libFuzzer says what it did on its standard error, kept in fuzz.log; its
# status goes through a file of its own, past the pipe.
{
  status=0
  build-fuzz/platform/fuzz/ini_fuzz -runs="$runs" -max_total_time="$bound" -seed=1 -reload=0 -timeout=60 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus \
    platform/fuzz/corpus || status=$?
  echo "$status" >build-fuzz/fuzz.status
} 2>&1 | tee build-fuzz/fuzz.log
status=$(cat build-fuzz/fuzz.status)
. tools/fuzzverdict.sh
fuzz_verdict build-fuzz/fuzz.log "$status" "$runs" "$bound"
