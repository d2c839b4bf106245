#!/bin/sh
# The program ends from the tray: the real morvane on a virtual screen with a
# window manager and a tray (trayer), once shown and once hidden in the tray,
# each ended by the tray menu's "Exit" and by SIGTERM (what a logout sends).
# Every run must end by itself with status 0, and MRV.INI must say whether
# the window was in the tray, so the next start comes back the same way.
# Exits 0 when all pass, 1 when one fails, 77 when a tool is missing.
# Usage: scripts/tray-exit-test.sh [BUILD_DIR] [OUT_DIR]   (TRAY_TEST_LOG=FILE collects the program's own output)
# Needs Xvfb, openbox, trayer, xdotool, iconv (and import for the pictures),
# and mrv beside morvane.
set -u
for tool in Xvfb openbox trayer xdotool iconv; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
build=$(cd "${1:-build}" && pwd)
out=${2:-}
. "$(dirname "$0")/virtual-desktop.sh"
# The tests run with the offscreen platform, which has no tray: this one is
# about the real screen.
export QT_QPA_PLATFORM=xcb
# In a sanitizer build: the real program on a desktop keeps blocks of D-Bus,
# Qt's gesture and PDF singletons to its end; this test is about how it
# ends, and the window tests look for leaks of our own (with Qt's listed).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
virtual_desktop 1280x900x24
trayer --edge bottom --align right --width 10 --height 32 --transparent false --tint 0x888888 >/dev/null 2>&1 &
pids="$pids $!"
sleep 1
failed=0

# settings STATE: a program folder with a database (so no welcome dialog
# stands in the way) and an MRV.INI whose window ended in STATE
# (wsMinimized: in the tray).
settings() {
  rm -rf "$work/home"
  mkdir -p "$work/home/ini" "$work/disk"
  "$build/bin/mrv" --home "$work/home" add --title Disk --include "$work/disk/;" >/dev/null
  { printf '\377\376'
    printf ';Morvane INI\r\n00000030:%s\r\n' "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$work/home/ini/MRV.INI"
}

# A window titled " Morvane" on the screen.
shown() { xdotool search --onlyvisible --name '^ Morvane$' 2>/dev/null | wc -l; }

# wait_end PID: sets $status to the program's exit status, or to "running"
# when it has not ended after 15 s (in this shell, its parent: a command
# substitution could not wait for it).
wait_end() {
  i=0
  while kill -0 "$1" 2>/dev/null && [ "$(ps -o stat= -p "$1" | cut -c1)" != Z ]; do
    i=$((i + 1))
    [ $i -gt 150 ] && { status=running; return; }
    sleep 0.1
  done
  wait "$1"
  status=$?
}

# run NAME shown|hidden exit|term EXPECTED_STATE: every run starts in the
# tray (so the icon is there); "shown" brings the window back by a click on it.
run() {
  settings wsMinimized
  MORVANE_HOME="$work/home" "$build/bin/morvane" >"$work/log" 2>&1 &
  app=$!
  sleep 4
  if [ "$2" = shown ]; then
    xdotool mousemove 1265 885 click 1
    sleep 2
  fi
  windows=$(shown)
  [ -n "$out" ] && import -window root "$out/$1-before.png" 2>/dev/null
  case $3 in
    exit)
      # The tray menu by the right button on the icon, "Exit" its last item.
      xdotool mousemove 1265 885 click 3
      sleep 1
      [ -n "$out" ] && import -window root "$out/$1-menu.png" 2>/dev/null
      xdotool key Up
      sleep 0.3
      xdotool key Return ;;
    term) kill -TERM "$app" ;;
  esac
  wait_end "$app"
  [ "$status" = running ] && kill -KILL "$app" 2>/dev/null
  app=""
  state=$(iconv -f UTF-16LE -t UTF-8 "$work/home/ini/MRV.INI" 2>/dev/null | tr -d '\r' | sed -n 's/^00000030://p')
  [ -n "${TRAY_TEST_LOG:-}" ] && cat "$work/log" >>"$TRAY_TEST_LOG"
  verdict=ok
  [ "$status" = 0 ] && [ "$state" = "$4" ] || { verdict=FAILED; failed=1; }
  echo "$verdict $1: windows shown before: $windows, ended: $status, settings: $state (want 0, $4)"
}

run hidden-exit hidden exit wsMinimized
run shown-exit shown exit wsNormal
run hidden-term hidden term wsMinimized
run shown-term shown term wsNormal
exit $failed
