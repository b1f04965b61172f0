#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite headless.
# The Debian package has checks of its own (CTest label "package"), which
# need the package built first: CI builds it once with tools/package.sh and
# checks that build (see .ci/run).
set -eu
cd "$(dirname "$0")/.."
tools/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)" --label-exclude package
