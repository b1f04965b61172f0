#!/bin/sh
# Installs the Debian packages that building, running and testing the game
# need, and only those that are missing. Safe to run again.
set -eu

PKGS="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev \
libbenchmark-dev fonts-ipafont-gothic fonts-noto-cjk xvfb xauth \
desktop-file-utils appstream"
# Qt's native Wayland platform, and a headless compositor to test it under.
PKGS="$PKGS weston qt6-wayland"
[ "${ZORVIK_EXTRA_PKGS:-}" ] && PKGS="$PKGS $ZORVIK_EXTRA_PKGS"
# Building the Debian package and checking it: only the test command and
# tools/package.sh ask for these, with --packaging.
[ "${1:-}" = "--packaging" ] && PKGS="$PKGS build-essential debhelper dpkg-dev lintian"
# A desktop whose platform theme brings a dark scheme and a font of its own,
# for the test suite: the same two commands ask for it.
[ "${1:-}" = "--packaging" ] && PKGS="$PKGS qt6ct"

missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
