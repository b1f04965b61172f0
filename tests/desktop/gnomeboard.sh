#!/bin/sh
# The game's board and title bars as GNOME Shell shows them, for a look by
# hand at a scaled screen. Runs in a session of undergnome.sh:
#
#   ZORVIK_GNOME_SCALE=1.5 tests/desktop/undergnome.sh \
#     tests/desktop/gnomeboard.sh GAME BOARDSHOT OUT
#
# starts GAME (QT_QPA_PLATFORM passed on as it is: unset, the game takes the
# platform as on a GNOME desktop), waits until the shell shows its window
# with the board drawn, and writes OUT-main.png (the whole screen, in device
# pixels); then clicks the スコア/設定 button and writes OUT-dialog.png once
# the scores dialog is up. Prints the monitor, what BOARDSHOT (the tool
# boardshot) finds in OUT-main.png, and the shell's windows with the dialog
# up (JSON, see shellctl.js). Ends the game at the end.
set -eu
[ $# -eq 3 ] || { echo "usage: gnomeboard.sh GAME BOARDSHOT OUT" >&2; exit 2; }
game=$1
boardshot=$2
out=$3
shellctl() { gjs "$ZORVIK_SHELLCTL" "$@"; }

"$game" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

# await WHAT COMMAND...: runs COMMAND until it succeeds, for a minute at most.
await() {
  _what=$1
  shift
  _tries=0
  until "$@" >/dev/null 2>&1; do
    _tries=$((_tries + 1))
    if [ "$_tries" -gt 300 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "gnomeboard: $_what never came" >&2
      exit 1
    fi
    sleep 0.2
  done
}

# The window of that title, placed and drawn, as "X Y WIDTH HEIGHT" of its
# frame (logical pixels).
frame_of() {
  gjs -c '
    const [title, windows] = ARGV;
    const w = JSON.parse(windows).find(w => w.title === title && w.mapped);
    if (!w) imports.system.exit(1);
    print(`${w.x} ${w.y} ${w.width} ${w.height}`);' "$1" "$(shellctl windows)"
}
await "the game's window" frame_of "Zorvik 2"
monitor=$(shellctl monitor)
# The frame in device pixels, where boardshot looks for the board.
area=$(gjs -c '
    const [x, y, w, h] = ARGV[0].split(" ").map(Number);
    const s = JSON.parse(ARGV[1]).scale;
    print([x * s, y * s, w * s, h * s].map(Math.round).join(" "));' "$(frame_of "Zorvik 2")" "$monitor")
shot_with_board() {
  shellctl screenshot "$out-main.png" && "$boardshot" "$out-main.png" $area
}
await "the board on the screen" shot_with_board
echo "monitor: $monitor"
echo "frame (device pixels): $area"
echo "board: $("$boardshot" "$out-main.png" $area)"

# The button's middle, in the client area of 557 × 444 that lies at the
# bottom of the frame, its sides equal.
set -- $(frame_of "Zorvik 2")
side=$((($3 - 557) / 2))
shellctl click $(($1 + side + 467 + 44)) $(($2 + $4 - side - 444 + 368 + 12))
await "the scores dialog" frame_of "Zorvik - ハイスコア／設定"
shellctl screenshot "$out-dialog.png"
echo "windows: $(shellctl windows)"
