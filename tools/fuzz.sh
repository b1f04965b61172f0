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
#   tools/fuzz.sh [RUNS]        RUNS inputs, 100,000 unless given
set -eu
cd "$(dirname "$0")/.."
runs=${1:-100000}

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
echo "Fuzzing the settings file: $runs inputs from platform/fuzz/corpus"
build-fuzz/platform/fuzz/ini_fuzz -runs="$runs" -seed=1 -reload=0 -timeout=60 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus platform/fuzz/corpus
