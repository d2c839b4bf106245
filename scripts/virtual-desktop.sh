# Sourced by the screenshot scripts: a screen of their own under a window
# manager (so windows get placed, framed, focused and raised as on a
# desktop) and a private TMPDIR (the single-instance socket lives there, so
# another morvane of this user cannot take a start over). What was started
# is stopped, and the work folder removed, when the script ends.
# virtual_desktop WIDTHxHEIGHTxDEPTH sets $work, $pids and $app (the
# program's process, for the script to set) and exports DISPLAY and TMPDIR.
desktop_cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

virtual_desktop() {
  work=$(mktemp -d)
  pids=""
  app=""
  trap desktop_cleanup EXIT
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids="$pids $!"
  while [ ! -s "$work/display" ]; do sleep 0.1; done
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  openbox >/dev/null 2>&1 &
  pids="$pids $!"
  sleep 1
  mkdir -p "$work/tmp"
  TMPDIR="$work/tmp"
  export TMPDIR
}
