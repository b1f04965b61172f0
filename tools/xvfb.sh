# Sourced by scripts that need a virtual X server of their own.
#
# start_xvfb SCRATCH_DIR FAILURE_STATUS
#   starts Xvfb, which picks a free display itself and tells its number once
#   it accepts clients; waits for that, then sets xvfb_pid, xvfb_display
#   (":N") and xvfb_xauthority, the file with the cookie that clients need
#   (XAUTHORITY): only the user who started it may connect, as with a real
#   display. Xvfb runs in a session of its own, so a Ctrl+C in the terminal
#   reaches the program on the display, which then closes as it should, and
#   not the display under it. When Xvfb does not come up it prints Xvfb's log
#   and exits with FAILURE_STATUS. The caller stops it (kill "$xvfb_pid").
#   Needs xvfb and xauth.
start_xvfb() {
  xvfb_xauthority="$1/xauthority"
  _cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  # Xvfb takes the cookie from any entry; clients look theirs up by display.
  : >"$xvfb_xauthority"
  xauth -q -f "$xvfb_xauthority" add :0 . "$_cookie"
  setsid Xvfb -displayfd 3 -auth "$xvfb_xauthority" -screen 0 1280x1024x24 -nolisten tcp \
    3>"$1/display" 2>"$1/xvfb.log" </dev/null &
  xvfb_pid=$!
  _tries=0
  while [ ! -s "$1/display" ]; do
    _tries=$((_tries + 1))
    if [ "$_tries" -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$1/xvfb.log" >&2
      exit "$2"
    fi
    sleep 0.1
  done
  xvfb_display=":$(head -n 1 "$1/display")"
  xauth -q -f "$xvfb_xauthority" add "$xvfb_display" . "$_cookie"
}
