#!/bin/sh
# Runs a command as a client of a private Weston on its headless backend,
# with Qt's native Wayland platform, and ends with the command's status.
#
#   tests/wayland/underweston.sh COMMAND [ARGUMENT...]
#
# Each run has a runtime folder of its own (mode 0700, as Wayland requires),
# so runs side by side do not meet, and the developer's own session, X or
# Wayland, is never touched.
set -eu
if ! command -v weston >/dev/null 2>&1; then
  echo "weston is not installed (tools/deps.sh installs it with qt6-wayland)" >&2
  exit 1
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=""
cleanup() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

socket=zorvik-test
# No idle blanking: a blanked output would hold back the frames Qt waits for.
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" --no-config \
  --idle-time=0 --log="$runtime/weston.log" </dev/null >/dev/null 2>&1 &
weston_pid=$!
tries=0
until [ -S "$runtime/$socket" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "weston did not start:" >&2
    cat "$runtime/weston.log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done

# Qt 6.4 takes the compositor's text input for a text field as soon as one
# is offered, and then reaches for the seat's keyboard, which a headless
# Weston does not have: a key typed into a text field would crash the client.
# So the clients go without an input method here.
status=0
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_IM_MODULE=none \
  "$@" || status=$?
exit "$status"
