#!/bin/sh
# Installs the Debian packages that one job needs, and only those that are
# missing. Safe to run again.
#
#   tools/deps.sh play [--virtual-display | --wayland]
#                                            build and run the game (Qt, the
#                                            compiler, one Japanese font; Xvfb
#                                            to run it without a display, Qt's
#                                            Wayland platform on a Wayland
#                                            desktop)
#   tools/deps.sh test                       build and run the whole test suite
#   tools/deps.sh package                    build and check the Debian package
#   tools/deps.sh tools                      only ZORVIK_EXTRA_PKGS
#
# ZORVIK_EXTRA_PKGS adds packages of a script's own (a tool it calls).
set -eu

job=${1:-}
# Debian 13 on (Qt 6.8 on): the game's own Wayland title bar, built against
# Qt's private Wayland headers, with which the game is crisp on GNOME at
# 125, 150 and 175 %; Debian 12's Qt has no fractional scales on Wayland.
codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
TITLE_BAR_PKGS="qt6-wayland-private-dev qt6-base-private-dev qt6-wayland"
[ "$codename" = bookworm ] && TITLE_BAR_PKGS=""
case "$job" in
play) PKGS="cmake g++ make qt6-base-dev libxcb1-dev fonts-ipafont-gothic $TITLE_BAR_PKGS"
  case "${2:-}" in
  --virtual-display) PKGS="$PKGS xvfb xauth" ;;
  --wayland) PKGS="$PKGS qt6-wayland" ;;
  esac ;;
test) PKGS="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev \
libbenchmark-dev fonts-ipafont-gothic fonts-noto-cjk xvfb xauth \
desktop-file-utils appstream libglib2.0-bin $TITLE_BAR_PKGS"
  # Qt's native Wayland platform, and a headless compositor to test it under;
  # platform themes that bring a dark scheme and a font of their own.
  PKGS="$PKGS weston qt6-wayland qt6ct qt6-gtk-platformtheme"
  # Plasma's window manager on Wayland with its own window frames, and what
  # the tests that see and drive it are built with.
  PKGS="$PKGS kwin-wayland kwin-style-breeze libwayland-dev plasma-wayland-protocols"
  # GNOME Shell on Wayland with its Xwayland, the script host that asks it
  # about its windows, and the bus daemon of the private sessions.
  PKGS="$PKGS gnome-shell gjs xwayland dbus-daemon"
  # The desktop portals a GNOME session starts, through which programs read
  # the desktop's colour scheme; a GNOME program to set the game's frame
  # against; the title bars' font where the archive has the one its GNOME
  # names (Cantarell up to GNOME 47, Adwaita Sans from 48 on: Debian 13 has
  # none of it, and its programs and the game alike get fontconfig's
  # stand-in for it; Cantarell is what Debian 13's GNOME shows elsewhere).
  PKGS="$PKGS xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-gtk gnome-text-editor"
  case "$codename" in
  bookworm | trixie) PKGS="$PKGS fonts-cantarell" ;;
  *) PKGS="$PKGS fonts-adwaita-sans" ;;
  esac ;;
# The tools that build and check the package; what the build itself needs
# comes from debian/control's Build-Depends, below.
package) PKGS="build-essential debhelper dpkg-dev lintian" ;;
tools) PKGS="" ;;
*) echo "usage: tools/deps.sh play [--virtual-display | --wayland] | test | package | tools" >&2
  exit 2 ;;
esac
[ "${ZORVIK_EXTRA_PKGS:-}" ] && PKGS="$PKGS $ZORVIK_EXTRA_PKGS"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_get() {
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}
updated=""
update_once() {
  [ -n "$updated" ] || apt_get update -q
  updated=yes
}

missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  update_once
  # shellcheck disable=SC2086
  apt_get install -y -q --no-install-recommends $missing
fi

if [ "$job" = package ]; then
  # The build profiles the package is built with (nocheck leaves out what
  # only its test run needs).
  src=$(cd "$(dirname "$0")/.." && pwd)
  profiles=$(echo "${DEB_BUILD_PROFILES:-}" | tr ' ' ',')
  if ! (cd "$src" && dpkg-checkbuilddeps ${profiles:+-P "$profiles"} >/dev/null 2>&1); then
    echo "Installing the package's build dependencies (debian/control)"
    update_once
    apt_get build-dep -y -q --no-install-recommends ${profiles:+-P "$profiles"} "$src"
  fi
fi
