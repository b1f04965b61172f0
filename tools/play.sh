#!/bin/sh
# Installs what is missing, builds the game and starts it. Without a display
# (a bare server, a container) the game runs on a virtual X server.
set -eu
cd "$(dirname "$0")/.."
headless=""
desktop=""
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  desktop=--wayland
elif [ -z "${DISPLAY:-}" ]; then
  headless=yes
  desktop=--virtual-display
fi
tools/deps.sh play $desktop
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target zorvik
game=build/window/zorvik
# Builds before the main window had a folder of its own made the game in
# build/game and kept the records beside it: they come along.
if [ -f build/game/Zorvik.ini ] && [ ! -e build/window/Zorvik.ini ]; then
  mv build/game/Zorvik.ini build/window/Zorvik.ini
  echo "Your records moved along with the game: build/window/Zorvik.ini"
fi
[ -n "$headless" ] || exec "$game"

. tools/xvfb.sh
scratch=$(mktemp -d)
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
start_xvfb "$scratch" 1
cat <<EOF

No display here (DISPLAY and WAYLAND_DISPLAY are unset): the game now runs
on a virtual X display of its own (Xvfb, display $xvfb_display), so its window
shows nowhere. End it with Ctrl+C; it saves its records as it closes. To see
and play it, run tools/play.sh from a terminal on your desktop.

EOF
# Ctrl+C, a hang-up or SIGTERM, to this script or from the terminal, reaches
# the game, which closes and saves; then the virtual display goes.
DISPLAY=$xvfb_display XAUTHORITY=$xvfb_xauthority "$game" &
game_pid=$!
trap 'kill -INT "$game_pid" 2>/dev/null' INT
trap 'kill -HUP "$game_pid" 2>/dev/null' HUP
trap 'kill -TERM "$game_pid" 2>/dev/null' TERM
status=0
wait "$game_pid" || status=$?
# A signal ends the wait early; the game's own end gives the status.
while kill -0 "$game_pid" 2>/dev/null; do
  status=0
  wait "$game_pid" || status=$?
done
exit "$status"
