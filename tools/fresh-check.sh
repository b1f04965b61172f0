#!/bin/sh
# Walks a newcomer's path through the README on a pristine Debian, built here
# with debootstrap (minbase) from the mirror this machine's apt uses, with the
# commit under test cloned into it:
#
#   play       an ordinary user with sudo runs the play command on the
#              pristine system, without a display; its window must come up
#              on the virtual display, and SIGTERM must end it with status 0
#              and its records written
#   test       root runs the test command in a fresh clone
#   install    the user runs the README's Install commands (the package is
#              built, with its own test run, which starts no desktop session,
#              and installed with apt); lintian must find no error and no
#              warning in the package
#   installed  the user starts /usr/games/zorvik; its window must come up,
#              and at SIGTERM it must end with status 0 and its records be in
#              ~/.config/zorvik/Zorvik.ini
#
# Usage: tools/fresh-check.sh [RELEASE [STEPS]]
#   RELEASE  bookworm (Debian 12, the default), trixie (Debian 13) or forky
#            (the next Debian, testing today); 12, 13 and 14 say the same
#   STEPS    a comma-separated choice of the steps above, in that order
#            (default: all four)
# ZORVIK_FRESH_OUT, when set, names a folder that receives the package the
# install step built. Runs as root. Prints the time of each step, and on the
# first step that fails, that step's output, and exits 1. The mounts and the
# system go whatever happens.
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)

release=${1:-bookworm}
case "$release" in
12 | bookworm) release=bookworm ;;
13 | trixie) release=trixie ;;
14 | forky) release=forky ;;
*) echo "tools/fresh-check.sh: release $release is none of bookworm (12), trixie (13) and forky (14)" >&2
  exit 2 ;;
esac
steps=",${2:-play,test,install,installed},"
wants() { case "$steps" in *",$1,"*) return 0 ;; *) return 1 ;; esac; }

[ "$(id -u)" -eq 0 ] || { echo "tools/fresh-check.sh needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
ZORVIK_EXTRA_PKGS="debootstrap debian-archive-keyring" tools/deps.sh tools

# The archive this machine installs from, and its security archive.
apt_uris() {
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^deb[[:space:]]\{1,\}\(\[[^]]*\][[:space:]]\{1,\}\)\{0,1\}\([^[:space:]]*\).*/\2/p'
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n'
}
mirror=$(apt_uris | grep -v -- '-security' | grep '^http' | head -n 1)
security=$(apt_uris | grep -- '-security' | grep '^http' | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
[ -n "$security" ] || security=http://deb.debian.org/debian-security

work=$(mktemp -d "${TMPDIR:-/var/tmp}/zorvik-fresh.XXXXXX")
root="$work/root"
logs="$work/logs"
mkdir -p "$root" "$logs"
player=player
home=/home/$player

# Every process whose root is the new system, then the mounts, then the files.
cleanup() {
  status=$?
  set +e
  for _pass in 1 2 3; do
    _left=""
    for _dir in /proc/[0-9]*; do
      [ "$(readlink "$_dir/root" 2>/dev/null)" = "$root" ] || continue
      kill -KILL "${_dir#/proc/}" 2>/dev/null
      _left=yes
    done
    [ -n "$_left" ] || break
    sleep 1
  done
  for _mount in dev/shm dev/pts dev sys proc; do
    mountpoint -q "$root/$_mount" 2>/dev/null && umount -l "$root/$_mount"
  done
  if grep -q " $root/" /proc/self/mounts; then
    echo "tools/fresh-check.sh: mounts under $root remain; left in place:" >&2
    grep " $root/" /proc/self/mounts >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

began=$(date +%s)
step_began=$began
elapsed() { echo $(($(date +%s) - $1)); }
clock() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# The output of a failed step, with what the step was.
fail() {
  echo "fresh check ($release), $1: FAILED after $(clock "$(elapsed "$step_began")")" >&2
  if [ -n "${2:-}" ] && [ -s "$2" ]; then
    echo "--- the last 150 lines of its output ($2):" >&2
    tail -n 150 "$2" >&2
    echo "--- end of output" >&2
  fi
  exit 1
}
done_step() {
  echo "fresh check ($release), $1: passed in $(clock "$(elapsed "$step_began")")${2:+ ($2)}$(downloads "$log")"
  step_began=$(date +%s)
}

# What apt fetched and unpacked during a step, from its log.
downloads() {
  awk '
    function mb(n, unit) { return unit == "kB" ? n / 1000 : unit == "GB" ? n * 1000 : unit == "B" ? n / 1e6 : n }
    /^Need to get / { split($5, unit, "/"); fetched += mb($4, unit[1]) }
    /^After this operation, .* additional disk space/ { disk += mb($4, $5) }
    END { if (fetched + disk > 0) printf "; packages: %.0f MB fetched, %.0f MB more on disk", fetched, disk }
  ' "$1" 2>/dev/null
}

# in_root USER LOG COMMAND: a login-like shell of USER in the new system.
in_root() {
  _user=$1
  _log=$2
  shift 2
  if [ "$_user" = root ]; then
    _home=/root
  else
    _home=$home
  fi
  chroot --userspec="$_user:$_user" "$root" env -i HOME="$_home" USER="$_user" LOGNAME="$_user" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin:/usr/games LANG=C.UTF-8 TERM=dumb \
    sh -c "cd && $*" >>"$_log" 2>&1 </dev/null
}

# The process, among those whose root is the new system, running `exe`
# (a path inside it).
find_process() {
  for _dir in /proc/[0-9]*; do
    [ "$(readlink "$_dir/root" 2>/dev/null)" = "$root" ] || continue
    [ "$(readlink "$_dir/exe" 2>/dev/null)" = "$root$1" ] || continue
    echo "${_dir#/proc/}"
    return 0
  done
  return 1
}

# await_window LOG RUNNER_PID EXE: waits for the game (EXE, started by
# RUNNER_PID) and then for its window "Zorvik 2" on the display it was
# given; sets game_pid and prints where the window is.
await_window() {
  _waited=0
  until game_pid=$(find_process "$3"); do
    kill -0 "$2" 2>/dev/null || fail "$step" "$1"
    _waited=$((_waited + 1))
    [ "$_waited" -le 36000 ] || fail "$step (the game did not start within an hour)" "$1"
    sleep 0.1
  done
  _display=$(tr '\0' '\n' <"/proc/$game_pid/environ" | sed -n 's/^DISPLAY=//p')
  _auth=$(tr '\0' '\n' <"/proc/$game_pid/environ" | sed -n 's/^XAUTHORITY=//p')
  _waited=0
  until _window=$(chroot "$root" env DISPLAY="$_display" XAUTHORITY="$_auth" \
    xdotool search --onlyvisible --name '^Zorvik 2$' 2>/dev/null | head -n 1) && [ -n "$_window" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "$step (the game ended before its window showed)" "$1"
    _waited=$((_waited + 1))
    [ "$_waited" -le 600 ] || fail "$step (no window \"Zorvik 2\" within a minute of the game's start)" "$1"
    sleep 0.1
  done
  window_at=$(chroot "$root" env DISPLAY="$_display" XAUTHORITY="$_auth" xdotool getwindowgeometry "$_window" |
    tr -s '\n ' ' ')
  window_display=$_display
}

# end_game LOG RUNNER_PID: SIGTERM to the game; the runner must end with 0.
end_game() {
  kill -TERM "$game_pid"
  _status=0
  wait "$2" || _status=$?
  [ "$_status" -eq 0 ] || fail "$step (status $_status after SIGTERM)" "$1"
}

# ---- A pristine Debian ------------------------------------------------------
step="system"
log="$logs/system.log"
echo "fresh check ($release): debootstrap --variant=minbase $release from $mirror into $root"
# A debootstrap older than the release has no script of its name; testing is
# made as unstable is.
script=/usr/share/debootstrap/scripts/$release
[ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
debootstrap --variant=minbase "$release" "$root" "$mirror" "$script" >"$log" 2>&1 || fail "$step" "$log"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $release main
deb $mirror $release-updates main
deb $security $release-security main
EOF
# A mirror that keeps testing as it once was serves a Release file whose
# time is up (testing's lasts a week); apt may take it all the same there.
if [ "$release" = forky ]; then
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99zorvik-testing-snapshot"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/hosts "$root/etc/hosts"
# No service of a package starts inside the new system.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount -t tmpfs -o mode=755 dev "$root/dev"
for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
  # shellcheck disable=SC2086
  set -- $node
  mknod -m 666 "$root/dev/$1" c "$2" "$3"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"

# The commit under test, as a clone would bring it.
git -C "$src" bundle create "$root/tmp/zorvik.bundle" HEAD >>"$log" 2>&1 || fail "$step" "$log"
chmod 644 "$root/tmp/zorvik.bundle"

# An ordinary user with sudo, and what this check itself looks with.
in_root root "$log" "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  sudo xdotool" || fail "$step" "$log"
in_root root "$log" "useradd --create-home --shell /bin/sh $player && \
  echo '$player ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/$player && chmod 440 /etc/sudoers.d/$player" ||
  fail "$step" "$log"
done_step "$step" "$(du -sh --one-file-system "$root" | cut -f1) on disk"

# The README's way to the code: git from Debian, then a clone.
get_code() {
  if [ "$1" = root ]; then
    in_root root "$2" "command -v git >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q git"
  else
    in_root "$1" "$2" "command -v git >/dev/null || sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q git"
  fi
  in_root "$1" "$2" "git clone -q /tmp/zorvik.bundle zorvik && cd zorvik && git log -1 --format='clone at %h %s'"
}

# ---- The play command, as the user, on the pristine system ------------------
if wants play; then
  step="play"
  log="$logs/play.log"
  get_code "$player" "$logs/code.log" || fail "$step (getting the code)" "$logs/code.log"
  step_began=$(date +%s)
  in_root "$player" "$log" "cd zorvik && tools/play.sh" &
  runner=$!
  await_window "$log" "$runner" "$home/zorvik/build/window/zorvik"
  shown=$(elapsed "$step_began")
  grep -q "virtual X display" "$log" || fail "$step (play.sh did not say it runs on a virtual display)" "$log"
  end_game "$log" "$runner"
  grep -q '^\[Zorvik\]' "$root$home/zorvik/build/window/Zorvik.ini" || fail "$step (no records written)" "$log"
  done_step "$step" "window shown on $window_display after $(clock "$shown"): $window_at"
fi

# ---- The test command, as root ----------------------------------------------
if wants test; then
  step="test"
  log="$logs/test.log"
  get_code root "$logs/code.log" || fail "$step (getting the code)" "$logs/code.log"
  step_began=$(date +%s)
  in_root root "$log" "cd zorvik && tools/test.sh" || fail "$step" "$log"
  done_step "$step" "$(grep -E 'tests passed' "$log" | tail -n 1)"
fi

# ---- The README's Install, as the user --------------------------------------
if wants install; then
  step="install"
  log="$logs/install.log"
  [ -d "$root$home/zorvik" ] || get_code "$player" "$logs/code.log" || fail "$step (getting the code)" "$logs/code.log"
  step_began=$(date +%s)
  in_root "$player" "$log" "cd zorvik && tools/package.sh && \
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y ./build-deb/zorvik_*.deb" || fail "$step" "$log"
  # The package's own test run is one a build daemon can run: no desktop
  # session of its own.
  if grep -E '(Start|Test) +#?[0-9]+: desktop\.' "$log" >"$logs/sessions.log"; then
    fail "$step (the package build ran tests under desktop sessions)" "$logs/sessions.log"
  fi
  # The package as this release built it, by Debian's own profile.
  in_root "$player" "$log" "cd zorvik && lintian --no-cfg --profile debian --fail-on error,warning \
    build-deb/zorvik_*.changes" || fail "$step (lintian)" "$log"
  if [ -n "${ZORVIK_FRESH_OUT:-}" ]; then
    mkdir -p "$ZORVIK_FRESH_OUT"
    cp "$root$home/zorvik/build-deb/"zorvik_* "$root$home/zorvik/build-deb/"zorvik-dbgsym_* "$ZORVIK_FRESH_OUT/"
  fi
  done_step "$step" "$(in_root root /dev/stdout "dpkg-query -W -f='\${Package} \${Version} \${Status}' zorvik")"
fi

# ---- The installed game, as the user ----------------------------------------
if wants installed; then
  step="installed"
  log="$logs/installed.log"
  in_root root "$log" "command -v xvfb-run >/dev/null || \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth" || fail "$step" "$log"
  in_root "$player" "$log" "rm -rf .config/zorvik; xvfb-run -a /usr/games/zorvik" &
  runner=$!
  await_window "$log" "$runner" /usr/games/zorvik
  end_game "$log" "$runner"
  grep -q '^\[Zorvik\]' "$root$home/.config/zorvik/Zorvik.ini" ||
    fail "$step (no records in ~/.config/zorvik/Zorvik.ini)" "$log"
  done_step "$step" "window on $window_display: $window_at; records in ~/.config/zorvik/Zorvik.ini"
fi

echo "fresh check ($release): every step passed in $(clock "$(elapsed "$began")")"
