#!/bin/sh
# Start-up time and memory of the game beside a bare Qt Widgets program, on
# one virtual X server: wall time from exec until the first painted window
# (median of RUNS runs after WARMUP unmeasured ones, hyperfine) and peak
# resident memory (median of RSS_RUNS runs, /usr/bin/time -v).
#
#   bench/startup/measure.sh [BUILD_DIR]      (default build, as tools/test.sh leaves it)
#   RUNS=30 WARMUP=3 RSS_RUNS=7 bench/startup/measure.sh
#
# The game is timed as zorvik_firstpaint: the game built from the same
# sources, which quits once its first board has been painted. Each program
# runs from a copy in a scratch directory, so the game keeps its Zorvik.ini
# there and not in the build tree. Exits 1 when a figure misses its target.
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build}
RUNS=${RUNS:-30}
WARMUP=${WARMUP:-3}
RSS_RUNS=${RSS_RUNS:-7}

ZORVIK_EXTRA_PKGS="hyperfine time" tools/deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target zorvik_firstpaint zorvik_bare_qt

scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

mkdir "$scratch/game" "$scratch/bare"
cp "$build/bench/zorvik_firstpaint" "$scratch/game/zorvik"
cp "$build/bench/zorvik_bare_qt" "$scratch/bare/zorvik_bare_qt"
game="$scratch/game/zorvik"
bare="$scratch/bare/zorvik_bare_qt"

# Xvfb picks a free display itself and tells its number once it accepts
# clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
tries=0
while [ ! -s "$scratch/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 2
  fi
  sleep 0.1
done
DISPLAY=":$(head -n1 "$scratch/display")"
QT_QPA_PLATFORM=xcb
XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export DISPLAY QT_QPA_PLATFORM XDG_RUNTIME_DIR
unset WAYLAND_DISPLAY || true

# A game that does not quit on its own cannot be timed.
for program in "$bare" "$game"; do
  if ! timeout 30 "$program"; then
    echo "$program did not quit after its first paint within 30 s" >&2
    exit 2
  fi
done

hyperfine --shell=none --style basic --warmup "$WARMUP" --runs "$RUNS" \
  --export-csv "$scratch/times.csv" --command-name "bare Qt" "$bare" --command-name zorvik "$game"

# Median of the peak resident set sizes, in KiB.
peak_rss() {
  i=0
  while [ "$i" -lt "$RSS_RUNS" ]; do
    /usr/bin/time -v "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
    i=$((i + 1))
  done | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
bare_rss=$(peak_rss "$bare")
game_rss=$(peak_rss "$game")

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
bare_median=$(awk -F, '$1 == "bare Qt" { print $4 }' "$scratch/times.csv")
game_median=$(awk -F, '$1 == "zorvik" { print $4 }' "$scratch/times.csv")

awk -v bt="$bare_median" -v gt="$game_median" -v br="$bare_rss" -v gr="$game_rss" -v runs="$RUNS" 'BEGIN {
  ratio = gt / bt
  diff = (gr - br) / 1024
  printf "\n%-10s %18s %16s\n", "", "median start-up", "peak RSS"
  printf "%-10s %15.1f ms %12.1f MiB\n", "bare Qt", bt * 1000, br / 1024
  printf "%-10s %15.1f ms %12.1f MiB\n", "zorvik", gt * 1000, gr / 1024
  printf "\ntime ratio     %.2f   (target <= 1.20)  %s\n", ratio, ratio <= 1.2 ? "ok" : "MISSED"
  printf "RSS difference %+.1f MiB (target <= 8 MiB) %s\n", diff, diff <= 8 ? "ok" : "MISSED"
  printf "(%d timed runs each; RSS median of separate runs)\n", runs
  exit (ratio <= 1.2 && diff <= 8) ? 0 : 1
}'
