# Sourced by scripts that need a virtual X server of their own.
#
# start_xvfb SCRATCH_DIR FAILURE_STATUS
#   starts Xvfb, which picks a free display itself and tells its number once
#   it accepts clients; waits for that, then sets xvfb_pid and xvfb_display
#   (":N"). When Xvfb does not come up it prints Xvfb's log and exits with
#   FAILURE_STATUS. The caller stops it (kill "$xvfb_pid") when done.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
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
}
