#!/bin/sh
# Builds the Debian package of the game: zorvik_<version>_<arch>.deb, with its
# .changes and .buildinfo, lands in the folder given (build-deb by default).
# The build runs in a private copy of the files git would commit, so nothing
# is written beside the repository nor into its tree. DEB_BUILD_OPTIONS and
# DEB_BUILD_PROFILES pass through (nocheck leaves the test suite out).
set -eu
out=${1:-}
[ -z "$out" ] || { mkdir -p "$out" && out=$(cd "$out" && pwd); }
cd "$(dirname "$0")/.."
root=$(pwd)
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "tools/package.sh builds from a git clone of the game; this is none." >&2
  exit 1
fi
tools/deps.sh package

[ -n "$out" ] || { mkdir -p build-deb && out=$root/build-deb; }
version=$(dpkg-parsechangelog -l debian/changelog -S Version)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
src="$work/zorvik-$version"
mkdir "$src"
# Tracked and new files as they stand in the working tree, less deleted ones.
git ls-files -z --cached --others --exclude-standard |
  xargs -0 sh -c 'for f; do if [ -e "$f" ] || [ -L "$f" ]; then printf "%s\0" "$f"; fi; done' sh |
  tar --null --no-recursion -T - -cf - | tar -xf - -C "$src"

case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)" ;;
esac
export DEB_BUILD_OPTIONS
(cd "$src" && dpkg-buildpackage -us -uc -b)

rm -f "$out"/zorvik_*.deb "$out"/zorvik-dbgsym_*.deb "$out"/zorvik_*.changes "$out"/zorvik_*.buildinfo
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
cd "$root"
echo "Built:"
ls -1 "$out"/zorvik_*
