#!/bin/sh
# Installs what is missing, builds the game and starts it. Without a display
# (a bare server, a container) the game runs on a virtual X server.
set -eu
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target zorvik
game=build/game/zorvik
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$game"
fi
exec "$game"
