#!/bin/sh
# Runs a command as a client of a private, real GNOME Shell on Wayland
# (Debian's gnome-shell, headless, one virtual monitor of 1280 × 800), as on a
# GNOME desktop, and ends with the command's status.
#
#   tests/desktop/undergnome.sh COMMAND [ARGUMENT...]
#
# The session is the command's alone and touches nothing of the developer's:
# a runtime folder of its own (mode 0700), a home with its own XDG folders,
# settings in a key file in that home (GSETTINGS_BACKEND=keyfile), a private
# D-Bus session bus and a private system bus (GNOME Shell needs one), each a
# dbus-daemon with a configuration of its own that activates no service. A
# test-only extension (extension/ beside this script) opens GNOME Shell's
# Eval and Screenshot to the command and gives the seat a virtual pointer and
# keyboard; the overview GNOME Shell shows at start is left before the
# command runs. Every process started here ends with the run.
#
# The command gets what a GNOME Wayland session gives its programs:
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY of the shell's Xwayland (started on
# demand), XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=GNOME, the buses,
# and the home. QT_QPA_PLATFORM is passed on as it is: leave it unset to let
# Qt choose as on a desktop. Beside those:
#   ZORVIK_SHELLCTL   the helper that asks the shell (gjs "$ZORVIK_SHELLCTL"
#                     windows | screenshot FILE | click X Y | move X Y |
#                     touch X Y | activate TITLE | key NAME... |
#                     has-name NAME | portal-setting NAMESPACE KEY |
#                     eval CODE; see shellctl.js)
#   ZORVIK_GNOME_LOG  GNOME Shell's output, to read when something is off
#
# The desktop portals start once the shell is up, as in a GNOME session:
# xdg-desktop-portal-gnome, -gtk as its fallback, then xdg-desktop-portal
# (package names alike), each awaited on the bus, the portal until its
# Settings answer for org.freedesktop.appearance color-scheme. They read
# the session's key file through GSettings, whose key file backend watches
# the file: `gsettings set org.gnome.desktop.interface color-scheme
# prefer-dark` inside the session reaches the portal's SettingChanged at
# once (seen on GNOME 43, 48 and 50), no dconf needed. The desktop behind
# the windows is one flat colour, #80b0e0, for shots that measure frames.
# ZORVIK_GNOME_DARK=1 starts the session dark; ZORVIK_GNOME_SETTINGS adds
# key file lines of a test's own ("[org/gnome/...]\nkey=value").
#
# ZORVIK_GNOME_MONITOR gives the virtual monitor another size (WxH, or
# WxH@R), for a look at a larger screen; tests keep 1280 × 800.
#
# ZORVIK_GNOME_SCALE=S shows the monitor at scale S, as GNOME's display
# settings would (Mutter's DisplayConfig, a temporary configuration), and
# starts gsd-xsettings once the shell is up, as a GNOME session does, so
# that X clients through Xwayland get the Xft.dpi and the window scale of
# the desktop. S must be one the monitor's mode offers (within 0.001: 1.333
# and 1.667 name GNOME 50's thirds); unless ZORVIK_GNOME_MONITOR says
# otherwise, the monitor is 2560 × 1600 at 1.25, 1.333, 1.667 (or any other
# S), 3840 × 2160 at 1.5 and 2800 × 1750 at 1.75, where these scales are
# exact. Mutter's fractional scaling is left as the system sets
# it (Debian 13 turns it on; Debian 12 offers no fractional scale). Where
# the shell offers no such scale the run prints Qt Test's "SKIP   : " with
# the scales it does offer and ends with status 0, without the command.
# Needs gsd-xsettings (package gnome-settings-daemon, which gnome-shell
# brings).
#
# Needs Debian's gnome-shell, gjs and dbus-daemon; Xwayland (package
# xwayland) for X clients. Works as root and as an ordinary user.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scale=${ZORVIK_GNOME_SCALE:-}
xsettings=/usr/libexec/gsd-xsettings
case "$scale" in
"") ;;
*[!0-9.]* | .* | *.*.*)
  echo "undergnome: ZORVIK_GNOME_SCALE=$scale is not a scale (1.25, 1.5, …)" >&2
  exit 2 ;;
*)
  if [ ! -x "$xsettings" ]; then
    echo "undergnome: $xsettings is not installed (apt-get install --no-install-recommends gnome-settings-daemon)" >&2
    exit 1
  fi ;;
esac
monitor=${ZORVIK_GNOME_MONITOR:-}
if [ -z "$monitor" ]; then
  case "$scale" in
  "") monitor=1280x800 ;;
  1.5) monitor=3840x2160 ;;
  1.75) monitor=2800x1750 ;;
  *) monitor=2560x1600 ;;
  esac
fi
for tool in gnome-shell gjs dbus-daemon setsid; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "undergnome: $tool is not installed (apt-get install --no-install-recommends gnome-shell gjs xwayland)" >&2
    exit 1
  fi
done
[ $# -gt 0 ] || { echo "usage: tests/desktop/undergnome.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

top=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-gnome.XXXXXX")
runtime=$top/runtime
home=$top/home
mkdir -m 700 "$runtime"
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
log=$top/gnome-shell.log
groups=""
watcher=""
cleanup() {
  status=$?
  set +e
  # Each daemon leads a process group of its own: GNOME Shell's takes its
  # Xwayland and whatever else it started with it.
  for group in $groups; do kill -TERM "-$group" 2>/dev/null; done
  for group in $groups; do
    tries=0
    while kill -0 "-$group" 2>/dev/null && [ "$tries" -lt 100 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
    kill -KILL "-$group" 2>/dev/null
  done
  # GNOME Shell leaves the lock files and sockets of its X displays behind.
  for lock in /tmp/.X*-lock; do
    [ -f "$lock" ] && [ -n "${shell_group:-}" ] || continue
    [ "$(tr -d ' \n' <"$lock" 2>/dev/null)" = "$shell_group" ] || continue
    number=${lock#/tmp/.X}
    number=${number%-lock}
    rm -f "$lock" "/tmp/.X11-unix/X$number"
  done
  kill "$watcher" 2>/dev/null
  if [ "$status" -ne 0 ] && [ -n "${ZORVIK_GNOME_KEEP_LOG:-}" ]; then cp "$log" "$ZORVIK_GNOME_KEEP_LOG" 2>/dev/null; fi
  rm -rf "$top"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

# ---- The buses ---------------------------------------------------------------
bus_config() { # TYPE SOCKET
  cat <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
}
# start_group NAME COMMAND...: starts COMMAND in a session and process group
# of its own, whose number it keeps in $top/NAME.group.
start_group() {
  _name=$1
  shift
  setsid sh -c 'echo $$ >"$0"; exec "$@"' "$top/$_name.group" "$@" </dev/null >>"$log" 2>&1 &
  _tries=0
  until [ -s "$top/$_name.group" ]; do
    _tries=$((_tries + 1))
    [ "$_tries" -le 300 ] || { echo "undergnome: $_name did not start" >&2; exit 1; }
    sleep 0.05
  done
  groups="$groups $(cat "$top/$_name.group")"
}
# await WHAT COMMAND...: until COMMAND succeeds, for two minutes by the
# clock at most, a deadline for what never comes up.
await() {
  _what=$1
  shift
  _deadline=$(($(date +%s) + 120))
  until "$@"; do
    if [ "$(date +%s)" -gt "$_deadline" ]; then
      echo "undergnome: $_what did not start:" >&2
      tail -n 40 "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
}
# Should this script itself be killed outright (a test runner's deadline),
# a watcher of its own ends the session all the same.
setsid sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
  for group in $(cat "$2"/*.group 2>/dev/null); do kill -KILL "-$group" 2>/dev/null; done
  rm -rf "$2"' sh $$ "$top" </dev/null >/dev/null 2>&1 &
watcher=$!
bus_config system "$runtime/system_bus_socket" >"$top/system.conf"
bus_config session "$runtime/bus" >"$top/session.conf"
start_group system-bus dbus-daemon --nofork --nopidfile --config-file="$top/system.conf"
start_group session-bus dbus-daemon --nofork --nopidfile --config-file="$top/session.conf"
await "the private system bus" test -S "$runtime/system_bus_socket"
await "the private session bus" test -S "$runtime/bus"

# ---- Settings and the test extension ------------------------------------------
uuid=zorvik-test@zorvik.github.io
extension=$home/.local/share/gnome-shell/extensions/$uuid
mkdir -p "$extension" "$home/.config/glib-2.0/settings"
major=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
cp "$here/extension/metadata.json" "$extension/"
if [ "${major:-0}" -ge 45 ]; then
  cat "$here/extension/extension.mjs" "$here/extension/session.js" >"$extension/extension.js"
else
  cp "$here/extension/extension.js" "$here/extension/session.js" "$extension/"
fi
# The desktop behind the windows is one flat colour, the same in light and
# dark, so that what a window's frame and shadow do to it can be measured.
background='#80b0e0'
# No welcome tour, no animations to wait for, the extension on, whatever
# shell versions its metadata names (a newer GNOME Shell loads it all the
# same: nothing it uses has changed since GNOME 45 took modules); no hot
# corner, which opens the overview when the pointer passes the top left
# corner of the screen; no key repeat, so that a key pressed and released
# at once never repeats on a machine so busy that the release comes late.
cat >"$home/.config/glib-2.0/settings/keyfile" <<EOF
[org/gnome/shell]
enabled-extensions=['$uuid']
disable-user-extensions=false
disable-extension-version-validation=true
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
enable-hot-corners=false

[org/gnome/desktop/peripherals/keyboard]
repeat=false

[org/gnome/desktop/background]
picture-uri=''
picture-uri-dark=''
primary-color='$background'
secondary-color='$background'
color-shading-type='solid'
EOF
# A session dark from the start, and settings of a test's own (key file
# lines; a group named again adds its keys to those above).
if [ -n "${ZORVIK_GNOME_DARK:-}" ]; then
  printf "\n[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n" >>"$home/.config/glib-2.0/settings/keyfile"
fi
if [ -n "${ZORVIK_GNOME_SETTINGS:-}" ]; then
  printf '\n%s\n' "$ZORVIK_GNOME_SETTINGS" >>"$home/.config/glib-2.0/settings/keyfile"
fi

# From here on this script, GNOME Shell and the command live in the session.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$runtime" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system_bus_socket" \
  GSETTINGS_BACKEND=keyfile XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome NO_AT_BRIDGE=1

# ---- GNOME Shell ---------------------------------------------------------------
# Xwayland's sockets go where every X server's do. A system that never ran
# one may lack the folder; GNOME Shell would make it under its umask and
# then refuse it as not writable by all.
if [ ! -d /tmp/.X11-unix ]; then
  mkdir -m 1777 /tmp/.X11-unix 2>/dev/null || true
fi
socket=wayland-zorvik
began=$(date +%s%N)
start_group shell gnome-shell --wayland --headless --virtual-monitor "$monitor" \
  --wayland-display="$socket"
shell_group=$(cat "$top/shell.group")
shellctl() { gjs "$here/shellctl.js" "$@"; }
quietly() { "$@" 2>/dev/null; }
# Two minutes by the clock for a shell that never comes up, however long
# each question takes on a busy machine.
deadline=$(($(date +%s) + 120))
until shellctl ready 2>/dev/null; do
  if [ "$(date +%s)" -gt "$deadline" ] || ! kill -0 "$shell_group" 2>/dev/null; then
    echo "undergnome: GNOME Shell did not come up:" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
  sleep 0.2
done
up_ms=$((($(date +%s%N) - began) / 1000000))
# Xwayland's display and its cookie, as GNOME Shell set them for its clients.
x_display=$(shellctl eval 'imports.gi.GLib.getenv("DISPLAY")' | tr -d '"')
x_auth=$(shellctl eval 'imports.gi.GLib.getenv("XAUTHORITY")' | tr -d '"')
[ "$x_display" != null ] || x_display=""
[ "$x_auth" != null ] || x_auth=""
if [ -n "$scale" ]; then
  # A shell that offers no such scale (GNOME 43 has whole scales alone) has
  # nothing to test at it: the run is skipped, in Qt Test's words, which
  # CTest reads as a skip.
  if ! shown=$(shellctl scale "$scale" 2>"$top/scale.err"); then
    if grep -q "offers no scale" "$top/scale.err"; then
      echo "SKIP   : $(gnome-shell --version): $(sed 's/^.*Error: //' "$top/scale.err" | head -n 1)"
      exit 0
    fi
    cat "$top/scale.err" >&2
    exit 1
  fi
  echo "undergnome: monitor $shown" >&2
  # gsd-xsettings takes the display from the environment and starts
  # Xwayland if it is not running yet; it is up once it owns its name.
  start_group xsettings env ${x_display:+DISPLAY="$x_display"} ${x_auth:+XAUTHORITY="$x_auth"} \
    WAYLAND_DISPLAY="$socket" "$xsettings"
  xsettings_up() {
    gjs -c 'imports.system.exit(imports.gi.Gio.DBus.session.call_sync("org.freedesktop.DBus",
      "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      new imports.gi.GLib.Variant("(s)", ["org.gnome.SettingsDaemon.XSettings"]), null, 0, 5000, null)
      .deepUnpack()[0] ? 0 : 1)' 2>/dev/null
  }
  await gsd-xsettings xsettings_up
fi
# ---- The desktop portals -------------------------------------------------------
# As a GNOME session has them: GNOME's backend and GTK's as its fallback,
# then the portal itself, which hands the desktop's settings on to
# programs (org.freedesktop.portal.Settings). Each is up once it owns its
# name on the session bus; the portal once its Settings answer for the
# colour scheme.
portals=/usr/libexec
if [ -x "$portals/xdg-desktop-portal" ] && [ -x "$portals/xdg-desktop-portal-gnome" ]; then
  # What GNOME's session brings in gnome-portals.conf, for a portal that no
  # longer reads its backends' UseIn=.
  mkdir -p "$home/.config/xdg-desktop-portal"
  printf '[preferred]\ndefault=gnome;gtk;\n' >"$home/.config/xdg-desktop-portal/gnome-portals.conf"
  for backend in gnome gtk; do
    [ -x "$portals/xdg-desktop-portal-$backend" ] || continue
    start_group "portal-$backend" env ${x_display:+DISPLAY="$x_display"} ${x_auth:+XAUTHORITY="$x_auth"} \
      WAYLAND_DISPLAY="$socket" "$portals/xdg-desktop-portal-$backend"
    await "xdg-desktop-portal-$backend" quietly shellctl has-name "org.freedesktop.impl.portal.desktop.$backend"
  done
  start_group portal env ${x_display:+DISPLAY="$x_display"} ${x_auth:+XAUTHORITY="$x_auth"} \
    WAYLAND_DISPLAY="$socket" "$portals/xdg-desktop-portal"
  await xdg-desktop-portal quietly shellctl has-name org.freedesktop.portal.Desktop
  await "the portal's settings" quietly shellctl portal-setting org.freedesktop.appearance color-scheme >/dev/null
fi

rss=$(sed -n 's/^VmRSS:[[:space:]]*//p' "/proc/$shell_group/status" 2>/dev/null || true)
echo "undergnome: $(gnome-shell --version) up in ${up_ms} ms, resident ${rss:-?}, Xwayland display ${x_display:-none}" >&2

status=0
env ${x_display:+DISPLAY="$x_display"} ${x_auth:+XAUTHORITY="$x_auth"} WAYLAND_DISPLAY="$socket" \
  ZORVIK_SHELLCTL="$here/shellctl.js" ZORVIK_GNOME_LOG="$log" "$@" || status=$?
exit "$status"
