#!/bin/sh
# Proves the play command of the README end to end, the way a person starts
# the game: tools/play.sh runs twice without a display (it then says so and
# brings its own virtual X server) and once on a virtual X server started
# here. Each time the window titled "Zorvik 2" has to come up; the game is
# then asked to close with SIGTERM, or once with a Ctrl+C as a terminal sends
# it, play.sh has to end with status 0, and the settings file has to have
# been written at that close. On a failure it prints what it saw:
# the output of play.sh, the windows on the display and the processes.
set -eu
cd "$(dirname "$0")/.."
. tools/xvfb.sh
root=$(pwd -P)
ZORVIK_EXTRA_PKGS="xdotool x11-utils" tools/deps.sh play --virtual-display

game="$root/build/window/zorvik"
# A build folder is writable, so the game keeps its file beside itself.
settings="$root/build/window/Zorvik.ini"
window_wait=60       # seconds from the game's start until its window is up
build_wait=1800      # seconds play.sh may spend installing and building

scratch=$(mktemp -d)
play_pid=""
game_pid=""
xvfb_pid=""
cleanup() {
  if [ -n "$play_pid" ]; then
    # A game closed first lets xvfb-run take its own X server down.
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    n=0
    while kill -0 "$play_pid" 2>/dev/null && [ "$n" -lt 50 ]; do
      sleep 0.1
      n=$((n + 1))
    done
    kill "$play_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

# The game's process: the executable built above, running as play.sh itself
# (play.sh execs the game) or below it (xvfb-run starts the game as its child).
find_game() {
  for dir in /proc/[0-9]*; do
    [ "$(readlink "$dir/exe" 2>/dev/null)" = "$game" ] || continue
    pid=${dir#/proc/}
    p=$pid
    while [ -n "$p" ] && [ "$p" -gt 1 ]; do
      if [ "$p" = "$1" ]; then
        echo "$pid"
        return 0
      fi
      p=$(sed -n 's/^PPid:[[:space:]]*//p' "/proc/$p/status" 2>/dev/null) || p=""
    done
  done
  return 1
}

# One variable of the environment the game was started with.
game_env() {
  tr '\0' '\n' <"/proc/$game_pid/environ" | sed -n "s/^$1=//p"
}

on_display() {
  DISPLAY="$game_display" XAUTHORITY="$game_xauthority" "$@"
}

fail() {
  echo "play check, $run: $*" >&2
  echo "--- output of tools/play.sh:" >&2
  cat "$scratch/play.log" >&2 || true
  if [ -n "${game_display:-}" ]; then
    echo "--- windows on display $game_display:" >&2
    on_display xwininfo -root -tree >&2 2>&1 || true
  fi
  echo "--- processes of the game and its X servers:" >&2
  ps -eo pid,ppid,stat,args 2>&1 | grep -E 'PID|zorvik|Xvfb|xvfb-run|play\.sh' | grep -v grep >&2 || true
  exit 1
}

# Runs play.sh with the environment given, waits for the window, closes the
# game and checks how it ended. The game is closed with SIGTERM, or, when
# `ending` is ctrl-c, with SIGINT to play.sh's whole process group, as a
# Ctrl+C in its terminal sends it: play.sh runs in a session of its own.
check_play() {
  run=$1
  shift
  game_pid=""
  game_display=""
  game_xauthority=""
  touch "$scratch/started"
  # A background job starts with SIGINT ignored; a terminal's foreground job does not.
  setsid env --default-signal=INT "$@" tools/play.sh >"$scratch/play.log" 2>&1 </dev/null &
  play_pid=$!

  waited=0
  until game_pid=$(find_game "$play_pid"); do
    kill -0 "$play_pid" 2>/dev/null || fail "play.sh ended before the game started"
    waited=$((waited + 1))
    [ "$waited" -le $((build_wait * 10)) ] || fail "the game did not start within $build_wait s"
    sleep 0.1
  done

  # Poll the display the game was given for its window.
  waited=0
  game_display=$(game_env DISPLAY)
  game_xauthority=$(game_env XAUTHORITY)
  [ -n "$game_display" ] || fail "the game (process $game_pid) was started without DISPLAY"
  until window=$(on_display xdotool search --onlyvisible --name '^Zorvik 2$' 2>/dev/null | head -n 1) \
      && [ -n "$window" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window was shown"
    waited=$((waited + 1))
    [ "$waited" -le $((window_wait * 10)) ] || fail "no window \"Zorvik 2\" within $window_wait s"
    sleep 0.1
  done
  echo "play check, $run: window \"Zorvik 2\" shown on $game_display:" \
    "$(on_display xdotool getwindowgeometry "$window" | tr '\n' ' ')"

  if [ -z "$DISPLAY_GIVEN" ]; then
    grep -q "on a virtual X display of its own" "$scratch/play.log" && grep -q "End it with Ctrl+C" "$scratch/play.log" \
      || fail "play.sh did not say that the game runs on a virtual display and how to end it"
  fi
  if [ "$ending" = ctrl-c ]; then
    kill -INT "-$play_pid"
  else
    kill -TERM "$game_pid"
  fi
  status=0
  wait "$play_pid" || status=$?
  play_pid=""
  game_pid_closed=$game_pid
  game_pid=""
  [ "$status" -eq 0 ] || fail "play.sh ended with status $status after SIGTERM to the game (process $game_pid_closed)"
  [ -n "$(find "$settings" -newer "$scratch/started" 2>/dev/null)" ] \
    || fail "the close did not write $settings"
  grep -q '^\[Zorvik\]' "$settings" && grep -q '^Top=' "$settings" && grep -q '^Score2Top5Name=' "$settings" \
    || fail "$settings lacks the game's keys"
  echo "play check, $run: closed with status 0, settings written to $settings"
}

# Qt picks its platform as in a person's session: a platform set for the
# tests elsewhere must not leak in.
DISPLAY_GIVEN=""
ending=term
check_play "without a display" -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u QT_QPA_PLATFORM
ending=ctrl-c
check_play "without a display, ended with Ctrl+C" -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u QT_QPA_PLATFORM
[ -z "$(on_display xdpyinfo 2>/dev/null)" ] || fail "the virtual display $game_display is still up"

# A virtual X server of our own.
DISPLAY_GIVEN=yes
ending=term
start_xvfb "$scratch" 1
check_play "with DISPLAY set" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$xvfb_display" \
  XAUTHORITY="$xvfb_xauthority"
