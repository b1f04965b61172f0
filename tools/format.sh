#!/bin/sh
# Lays out the C++ sources as .clang-format says; with --check, changes
# nothing and fails on the first file that is laid out otherwise.
set -eu
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || ZORVIK_EXTRA_PKGS=clang-format tools/deps.sh tools
if [ "${1:-}" = --check ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
fi
