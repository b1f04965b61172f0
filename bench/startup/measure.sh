#!/bin/sh
# Start-up time and memory of the game beside two yardsticks, on one virtual
# X server: a bare Qt Widgets program that shows an empty window, and one that
# shows a single label of Japanese in the game's Gothic face (the least any
# Qt program with text does). Wall time from exec until the first painted
# window (median of RUNS runs after WARMUP unmeasured ones, hyperfine) and
# peak resident memory (median of RSS_RUNS runs, /usr/bin/time -v). The three
# programs take turns run by run, so a machine that gets busier or quieter
# during the measurement weighs on all three alike.
#
#   bench/startup/measure.sh [BUILD_DIR]      (default build, as tools/test.sh leaves it)
#   RUNS=30 WARMUP=3 RSS_RUNS=7 bench/startup/measure.sh
#
# The game is timed as zorvik_firstpaint: the game built from the same
# sources, which quits once its first board has been painted. Each program
# runs from a copy in a scratch directory, so the game keeps its Zorvik.ini
# there and not in the build tree. Exits 1 when a figure misses its target:
# the game within 1.05 times the start-up of the text yardstick, within 1.2
# times that of the empty window, and at most 8 MiB above the empty window's
# memory.
set -eu
cd "$(dirname "$0")/../.."
. tools/xvfb.sh
build=${1:-build}
RUNS=${RUNS:-30}
WARMUP=${WARMUP:-3}
RSS_RUNS=${RSS_RUNS:-7}

ZORVIK_EXTRA_PKGS="hyperfine time" tools/deps.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target zorvik_firstpaint zorvik_bare_qt zorvik_text_qt

scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

mkdir "$scratch/game" "$scratch/bare" "$scratch/text"
cp "$build/bench/zorvik_firstpaint" "$scratch/game/zorvik"
cp "$build/bench/zorvik_bare_qt" "$scratch/bare/zorvik_bare_qt"
cp "$build/bench/zorvik_text_qt" "$scratch/text/zorvik_text_qt"
game="$scratch/game/zorvik"
bare="$scratch/bare/zorvik_bare_qt"
text="$scratch/text/zorvik_text_qt"

start_xvfb "$scratch" 2
DISPLAY=$xvfb_display
XAUTHORITY=$xvfb_xauthority
QT_QPA_PLATFORM=xcb
XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export DISPLAY XAUTHORITY QT_QPA_PLATFORM XDG_RUNTIME_DIR
unset WAYLAND_DISPLAY || true

# A program that does not quit on its own cannot be timed.
for program in "$bare" "$text" "$game"; do
  if ! timeout 30 "$program"; then
    echo "$program did not quit after its first paint within 30 s" >&2
    exit 2
  fi
done

# One hyperfine call per round, each program once in it; the first call also
# warms the three up. hyperfine's CSV: command,mean,stddev,median,user,system,
# min,max (seconds), the mean of a single run being its time.
echo "Timing $RUNS rounds of the empty window, the text and the game..."
round=0
warmup=$WARMUP
while [ "$round" -lt "$RUNS" ]; do
  hyperfine --shell=none --style none --warmup "$warmup" --runs 1 --export-csv "$scratch/round.csv" \
    --command-name bare "$bare" --command-name text "$text" --command-name zorvik "$game" >/dev/null
  tail -n +2 "$scratch/round.csv" >>"$scratch/times.csv"
  warmup=0
  round=$((round + 1))
done

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Median wall time and median processor time (user and system), in seconds.
wall() { awk -F, -v c="$1" '$1 == c { print $2 }' "$scratch/times.csv" | median; }
cpu() { awk -F, -v c="$1" '$1 == c { print $5 + $6 }' "$scratch/times.csv" | median; }

# Peak resident set size of one run, in KiB; the programs take turns here too.
peak_rss() {
  /usr/bin/time -v "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}
i=0
while [ "$i" -lt "$RSS_RUNS" ]; do
  peak_rss "$bare" >>"$scratch/rss.bare"
  peak_rss "$text" >>"$scratch/rss.text"
  peak_rss "$game" >>"$scratch/rss.zorvik"
  i=$((i + 1))
done

awk -v bt="$(wall bare)" -v tt="$(wall text)" -v gt="$(wall zorvik)" \
    -v bc="$(cpu bare)" -v tc="$(cpu text)" -v gc="$(cpu zorvik)" \
    -v br="$(median <"$scratch/rss.bare")" -v tr="$(median <"$scratch/rss.text")" \
    -v gr="$(median <"$scratch/rss.zorvik")" -v runs="$RUNS" -v rssRuns="$RSS_RUNS" 'BEGIN {
  printf "\n%-12s %16s %14s %14s\n", "", "median start-up", "median CPU", "peak RSS"
  printf "%-12s %13.1f ms %11.1f ms %10.1f MiB\n", "empty window", bt * 1000, bc * 1000, br / 1024
  printf "%-12s %13.1f ms %11.1f ms %10.1f MiB\n", "text", tt * 1000, tc * 1000, tr / 1024
  printf "%-12s %13.1f ms %11.1f ms %10.1f MiB\n", "zorvik", gt * 1000, gc * 1000, gr / 1024
  toText = gt / tt
  toBare = gt / bt
  rssText = (gr - tr) / 1024
  rssBare = (gr - br) / 1024
  printf "\nzorvik / text          time %.2f (target <= 1.05) %-6s  CPU %.2f   RSS %+.1f MiB\n",
    toText, toText <= 1.05 ? "ok" : "MISSED", gc / tc, rssText
  printf "zorvik / empty window  time %.2f (target <= 1.20) %-6s  CPU %.2f   RSS %+.1f MiB (target <= 8 MiB) %s\n",
    toBare, toBare <= 1.2 ? "ok" : "MISSED", gc / bc, rssBare, rssBare <= 8 ? "ok" : "MISSED"
  printf "(%d rounds, each program once a round; RSS median of %d runs each)\n", runs, rssRuns
  exit (toText <= 1.05 && toBare <= 1.2 && rssBare <= 8) ? 0 : 1
}'
