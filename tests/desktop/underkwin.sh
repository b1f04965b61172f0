#!/bin/sh
# Runs a command as a client of a private KWin (Debian's kwin-wayland, Plasma's
# window manager on Wayland) on its virtual backend, and ends with the
# command's status.
#
#   tests/desktop/underkwin.sh [OPTION...] [--] COMMAND [ARGUMENT...]
#
#   --scale S       the screen's scale: 1 (the default), 1.25, 1.5, 1.75, 2 …
#   --size WxH      the screen's size in logical pixels (default 1280x800)
#   --xwayland      KWin also starts Xwayland; DISPLAY names it
#   --x11-scale S   X11 programs scale themselves by S (KWin's "Legacy
#                   applications: apply scaling themselves"): X11 pixels are
#                   the screen's device pixels, and Xft.dpi says 96 × S.
#                   Implies --xwayland.
#   --backend B     virtual: KWin's virtual screen; x11: KWin draws into a
#                   window of a private Xvfb (the screen is then Xvfb's
#                   frame buffer, ZORVIK_KWIN_FRAMEBUFFER); the default is
#                   virtual, but x11 for KWin 6 where no DRM render node is
#                   (there KWin 6 draws without OpenGL and so takes no
#                   screenshots of its own)
#   --keep DIR      keeps KWin's log and the session's folders in DIR
#   --report        says how long KWin took to come up and the memory it and
#                   Xwayland held, at the end
#
# Everything the session writes stays in a folder of its own, made for the
# run and removed after it: the runtime folder (mode 0700, as Wayland
# requires), a private D-Bus session bus, and a home with its own
# configuration, data and cache folders. A developer's own session, its bus
# and its settings are never touched. Works as root and as an ordinary user.
#
# The command finds the session through WAYLAND_DISPLAY, XDG_RUNTIME_DIR and
# DBUS_SESSION_BUS_ADDRESS (and DISPLAY with --xwayland); XDG_SESSION_TYPE and
# XDG_CURRENT_DESKTOP say Wayland and KDE, as in a Plasma session.
# QT_QPA_PLATFORM is passed on as it is: unset, Qt chooses as it would on
# Plasma. ZORVIK_KWIN_SCALE holds the screen's scale.
#
# What a test may ask of KWin here and a player's session refuses to strangers:
# its screenshots (org.kde.KWin.ScreenShot2) and made-up input
# (org_kde_kwin_fake_input) are open to the command's own executable and to
# the executables listed in ZORVIK_KWIN_TRUSTED (separated by colons).
# tests/desktop/kwinctl speaks both, and KWin's scripting.
#
# KWin's virtual screen has no pointer of its own: its seat offers one only
# while a fake-input client is connected. When ZORVIK_KWINCTL names kwinctl,
# a "kwinctl hold" keeps one there for the whole run, so every program finds
# the pointer from its start (a test's own session does the same).
set -eu

usage() {
  sed -n '2,/^set -eu/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

scale=1
size=1280x800
xwayland=""
x11_scale=""
keep=""
report=""
backend=""
while [ $# -gt 0 ]; do
  case "$1" in
  --scale) scale=${2:?}; shift 2 ;;
  --size) size=${2:?}; shift 2 ;;
  --xwayland) xwayland=yes; shift ;;
  --x11-scale) x11_scale=${2:?}; xwayland=yes; shift 2 ;;
  --keep) keep=${2:?}; shift 2 ;;
  --backend) backend=${2:?}; shift 2 ;;
  --report) report=yes; shift ;;
  --) shift; break ;;
  -*) usage ;;
  *) break ;;
  esac
done
[ $# -gt 0 ] || usage
case "$size" in
*[!0-9x]* | x* | *x | *x*x*) echo "underkwin: --size takes WIDTHxHEIGHT, not $size" >&2; exit 2 ;;
*x*) ;;
*) echo "underkwin: --size takes WIDTHxHEIGHT, not $size" >&2; exit 2 ;;
esac
width=${size%x*}
height=${size#*x}

for tool in kwin_wayland dbus-daemon dbus-send; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "underkwin: $tool is not installed (Debian: kwin-wayland, dbus)" >&2
    exit 1
  fi
done
if [ -n "$x11_scale" ] && ! command -v xrdb >/dev/null 2>&1; then
  echo "underkwin: --x11-scale needs xrdb (Debian: x11-xserver-utils)" >&2
  exit 1
fi

session=$(mktemp -d "${TMPDIR:-/tmp}/underkwin.XXXXXX")
chmod 700 "$session"
runtime=$session/runtime
home=$session/home
mkdir -m 700 "$runtime" "$home"
mkdir -p "$home/.config" "$home/.local/share/applications" "$home/.cache" "$home/.local/state"

kwin_pid=""
bus_pid=""
hold_pid=""
xvfb_pid=""
began=""
up=""
memory_report() {
  _kwin_rss=$(sed -n 's/^VmHWM:[[:space:]]*//p' "/proc/$kwin_pid/status" 2>/dev/null)
  _x=""
  for _p in /proc/[0-9]*; do
    [ "$(cat "$_p/comm" 2>/dev/null)" = Xwayland ] && grep -q "^PPid:[[:space:]]*$kwin_pid\$" "$_p/status" 2>/dev/null &&
      _x=${_p#/proc/}
  done
  _x_rss=""
  [ -n "$_x" ] && _x_rss=$(sed -n 's/^VmHWM:[[:space:]]*//p' "/proc/$_x/status" 2>/dev/null)
  [ -n "$up" ] || return 0
  echo "underkwin: kwin_wayland came up in $(awk "BEGIN { printf \"%.2f\", $up - $began }") s;" \
    "peak memory: kwin_wayland $_kwin_rss${_x_rss:+, Xwayland $_x_rss}" >&2
}
status=0
cleanup() {
  trap - EXIT
  set +e
  if [ -n "$hold_pid" ]; then
    kill "$hold_pid" 2>/dev/null
    wait "$hold_pid" 2>/dev/null
  fi
  if [ -n "$kwin_pid" ]; then
    [ -n "$report" ] && memory_report
    kill "$kwin_pid" 2>/dev/null
    # KWin ends Xwayland with itself; a KWin that does not end goes for good.
    tries=0
    while kill -0 "$kwin_pid" 2>/dev/null && [ "$tries" -lt 100 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -KILL "$kwin_pid" 2>/dev/null
    wait "$kwin_pid" 2>/dev/null
  fi
  if [ -n "$bus_pid" ]; then
    kill "$bus_pid" 2>/dev/null
    wait "$bus_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp -R "$session/." "$keep/" 2>/dev/null
    rm -f "$keep/runtime/bus" "$keep"/runtime/wayland-* "$keep"/runtime/kwin-* 2>/dev/null
  fi
  rm -rf "$session"
  exit "$status"
}
trap cleanup EXIT
trap 'status=2; exit 2' INT TERM HUP

# The session's own environment, for KWin, the bus and the command alike.
export HOME="$home"
export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

# A private session bus.
bus_address="unix:path=$runtime/bus"
dbus-daemon --session --nofork --nopidfile --address="$bus_address" </dev/null >/dev/null 2>"$session/dbus.log" &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS="$bus_address"

# KWin's own settings: no screen locking or idle actions, no animations
# (a test looks at windows where they end up, not on their way), and the
# look of a fresh Plasma session otherwise.
cat >"$XDG_CONFIG_HOME/kwinrc" <<EOF
[Compositing]
AnimationSpeed=0
LatencyPolicy=ExtremelyLow

[Effect-fade]
Duration=0

[Plugins]
fadeEnabled=false
scaleEnabled=false
glideEnabled=false
squashEnabled=false
magiclampEnabled=false
slidingpopupsEnabled=false
kwin4_effect_fadeEnabled=false
kwin4_effect_scaleEnabled=false
kwin4_effect_squashEnabled=false

[Xwayland]
Scale=${x11_scale:-1}
EOF
cat >"$XDG_CONFIG_HOME/kdeglobals" <<EOF
[KDE]
AnimationDurationFactor=0

[KScreen]
XwaylandClientsScale=$([ -n "$x11_scale" ] && echo true || echo false)
EOF
# KWin 6 keeps each screen's scale in kwinoutputconfig.json and gives a new
# screen of unknown size the scale 1, whatever --scale says; this file has
# every screen without an EDID (the virtual one, a window on X) at --scale.
cat >"$XDG_CONFIG_HOME/kwinoutputconfig.json" <<EOF
[
  {"name": "outputs", "data": [{"connectorName": "Virtual-0", "edidIdentifier": "", "scale": $scale}]},
  {"name": "setups", "data": [{"lidClosed": false,
    "outputs": [{"enabled": true, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}
]
EOF
# No key repeat: a key the tests press and release at once must not repeat
# on a machine so busy that the release comes after the repeat delay (a
# second Return would end the dialog the first one opened).
cat >"$XDG_CONFIG_HOME/kcminputrc" <<EOF
[Keyboard]
KeyRepeat=nothing
EOF
cat >"$XDG_CONFIG_HOME/kscreenlockerrc" <<EOF
[Daemon]
Autolock=false
LockOnResume=false
EOF

# Screenshots and fake input for the command and the tools a test names:
# KWin 5 grants them to a program whose desktop entry lists the interfaces;
# KWIN_SCREENSHOT_NO_PERMISSION_CHECKS does it for KWin 6's screenshots,
# KWIN_WAYLAND_NO_PERMISSION_CHECKS for the Wayland interfaces.
trust() {
  _exe=$(command -v "$1" 2>/dev/null || true)
  [ -n "$_exe" ] && _exe=$(readlink -f "$_exe" 2>/dev/null || true)
  [ -n "$_exe" ] && [ -f "$_exe" ] || return 0
  _id=zorvik-trusted-$(printf '%s' "$_exe" | cksum | cut -d' ' -f1)
  cat >"$XDG_DATA_HOME/applications/$_id.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$_id
Exec=$_exe
NoDisplay=true
X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
EOF
}
trust "$1"
_list=${ZORVIK_KWIN_TRUSTED:-}
while [ -n "$_list" ]; do
  trust "${_list%%:*}"
  case "$_list" in *:*) _list=${_list#*:} ;; *) _list="" ;; esac
done

# kwin_wayland carries a file capability (raising its own scheduling or
# resource limits) that a sandbox may refuse to grant: then the binary does
# not run at all. A copy without the capability runs, and needs none of it.
kwin=$(command -v kwin_wayland)
if ! "$kwin" --version >/dev/null 2>&1; then
  mkdir -p "$session/bin"
  cp "$kwin" "$session/bin/kwin_wayland"
  kwin=$session/bin/kwin_wayland
  if ! "$kwin" --version >/dev/null 2>&1; then
    echo "underkwin: kwin_wayland does not run here, nor a copy of it:" >&2
    "$kwin" --version >&2 || true
    status=1
    exit 1
  fi
fi

socket=wayland-zorvik
now() { date +%s.%N; }

# KWin 6 renders with OpenGL only on a DRM render node; without one its
# virtual screen is drawn by QPainter, and KWin offers no screenshots. Its
# window on an X server is drawn alike, and the X server's frame buffer then
# shows what KWin composed, pixel for pixel.
if [ -z "$backend" ]; then
  backend=virtual
  case "$("$kwin" --version 2>/dev/null)" in
  *" 5."*) ;;
  *) ls /dev/dri/renderD* >/dev/null 2>&1 || backend=x11 ;;
  esac
fi
case "$backend" in
virtual) output="--virtual" ;;
x11)
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "underkwin: --backend x11 needs Xvfb (Debian: xvfb)" >&2
    status=1
    exit 1
  fi
  mkdir "$session/fb"
  device=$(awk "BEGIN { printf \"%dx%d\", $width * $scale + 0.5, $height * $scale + 0.5 }")
  mkfifo "$session/xvfb-display"
  # -nocursor: KWin gives this server's pointer its own cursor, and Xvfb
  # would draw it into the frame buffer that screenshots are read from,
  # where KWin's own screenshots leave it out.
  Xvfb -displayfd 3 -screen 0 "${device}x24" -fbdir "$session/fb" -nolisten tcp -nocursor \
    3>"$session/xvfb-display" </dev/null >"$session/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if ! read -r xvfb_display <"$session/xvfb-display"; then
    echo "underkwin: Xvfb did not start:" >&2
    cat "$session/xvfb.log" >&2
    status=1
    exit 1
  fi
  output="--x11-display :$xvfb_display"
  export ZORVIK_KWIN_FRAMEBUFFER="$session/fb/Xvfb_screen0"
  ;;
*) usage ;;
esac

# No lock screen, no global shortcuts, no activities: nothing here needs them,
# and each would look for more of a Plasma session. KWin's own Qt goes on its
# own platform and scale whatever the command is given.
start_kwin() {
  env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_SCALE_FACTOR_ROUNDING_POLICY \
    KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_FORCE_STDERR_LOGGING=1 \
    "$kwin" $output --socket "$socket" --width "$width" --height "$height" --scale "$scale" \
    --no-lockscreen --no-global-shortcuts --no-kactivities "$@" </dev/null >"$session/kwin.log" 2>&1 &
  kwin_pid=$!
}
began=$(now)
if [ -n "$xwayland" ]; then
  # KWin starts Xwayland, then the programs it is given, with DISPLAY set:
  # this one says which display that is.
  start_kwin --xwayland "sh -c 'echo \$DISPLAY >$session/display.part && mv $session/display.part $session/display'"
else
  start_kwin
fi

# Up once the socket is there and KWin answers on the bus with its scripting
# and its screenshots (and Xwayland has said its display). The bound only
# ends a KWin that will not come up; it is no speed target.
screenshots=org.kde.KWin.ScreenShot2
[ "$backend" = x11 ] && screenshots=org.kde.KWin
has_name() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
ready() {
  [ -S "$runtime/$socket" ] && has_name org.kde.KWin && has_name "$screenshots" &&
    { [ -z "$xwayland" ] || [ -s "$session/display" ]; }
}
tries=0
until ready; do
  tries=$((tries + 1))
  if [ "$tries" -gt 1200 ] || ! kill -0 "$kwin_pid" 2>/dev/null; then
    echo "underkwin: kwin_wayland did not come up:" >&2
    tail -n 40 "$session/kwin.log" >&2 || true
    status=1
    exit 1
  fi
  sleep 0.05
done
up=$(now)


export WAYLAND_DISPLAY="$socket"
export ZORVIK_KWIN_SCALE="$scale"
if [ -n "${ZORVIK_KWINCTL:-}" ]; then
  mkfifo "$session/hold"
  "$ZORVIK_KWINCTL" hold >"$session/hold" 2>&1 &
  hold_pid=$!
  if ! read -r _ready <"$session/hold" || [ "$_ready" != ready ]; then
    echo "underkwin: $ZORVIK_KWINCTL hold did not start: $_ready" >&2
    status=1
    exit 1
  fi
fi
if [ -n "$xwayland" ]; then
  DISPLAY=$(cat "$session/display")
  export DISPLAY
  if [ -n "$x11_scale" ]; then
    echo "Xft.dpi: $(awk "BEGIN { printf \"%d\", 96 * $x11_scale + 0.5 }")" | xrdb -merge -
  fi
fi

"$@" || status=$?
exit "$status"
