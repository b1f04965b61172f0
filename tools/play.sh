#!/bin/sh
# Installs what is missing, builds the game and starts it. Without a display
# (a bare server, a container) the game runs on a virtual X server.
set -eu
cd "$(dirname "$0")/.."
headless=""
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && headless=yes
tools/deps.sh play ${headless:+--virtual-display}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target zorvik
game=build/game/zorvik
if [ -n "$headless" ]; then
  cat <<'EOF'

No display here (DISPLAY and WAYLAND_DISPLAY are unset): the game now runs
on a virtual X display of its own (Xvfb), so its window shows nowhere.
End it with Ctrl+C; it saves its records as it closes. To see and play
it, run tools/play.sh from a terminal on your desktop.

EOF
  exec xvfb-run -a "$game"
fi
exec "$game"
