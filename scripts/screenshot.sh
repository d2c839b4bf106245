#!/bin/sh
# Starts morvane on a virtual screen under a window manager, uses it as a
# user would (xdotool types and clicks) and saves PNGs of its windows:
#   welcome.png  the welcome dialog of an empty program folder
#   search.png   the Search tab, and index.png the Index tab, of a program
#                folder with two databases (made and indexed with mrv)
#   results.png  the Search tab after "*.cpp" was typed and Enter pressed
#   preview.png  those results with the preview opened on the first row
#   help.png     the help window, setup.png the setup dialog
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
# MORVANE_HOME, when set, is the program folder of the tab shots; every shot
# starts from a copy of it, so the folder itself is left as it was and two
# runs over it show the same state.
# Needs Xvfb, openbox, xdotool and import (imagemagick).
# Clicks go to where the window's controls stand at its first-start size
# (734 x 537); a change of layout may need them moved.
set -eu
build=$(cd "${1:-build}" && pwd)
out=${2:-/tmp/morvane-shots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A screen of its own and a window manager, so windows get placed, focused
# and raised as on a desktop.
Xvfb -displayfd 3 -screen 0 1024x700x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids="$pids $!"
while [ ! -s "$work/display" ]; do sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
pids="$pids $!"
sleep 1

# The single-instance socket lives in TMPDIR: a private one keeps another
# morvane of this user from taking the start over.
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"

app=""
# start HOME: runs morvane in the background on a copy of HOME.
start() {
  rm -rf "$work/home"
  cp -r "$1" "$work/home"
  MORVANE_HOME="$work/home" "$build/bin/morvane" >/dev/null 2>&1 &
  app=$!
}
stop() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}
# window TITLE: the id of the visible window with exactly this title.
window() {
  xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}
# shoot NAME WINDOW: saves the window's content (or the whole screen for
# "root") once the screen has settled.
shoot() {
  sleep 1.5
  import -window "$2" "$out/$1.png"
  echo "$out/$1.png"
}
# click WINDOW X Y: a left click at this point of the window.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

main=" Morvane"
mkdir -p "$work/empty"
start "$work/empty"
window "$main" >/dev/null
shoot welcome root  # the dialog over the window
stop

if [ -z "${MORVANE_HOME:-}" ]; then
  MORVANE_HOME="$work/example"
  mkdir -p "$MORVANE_HOME"
  src=$(cd "$(dirname "$0")/.." && pwd)
  "$build/bin/mrv" --home "$MORVANE_HOME" add --title "Program sources" --include "$src/app/;$src/engine/;" >/dev/null
  "$build/bin/mrv" --home "$MORVANE_HOME" add --title "Documents" --include "/usr/share/doc/;" \
    --exclude "/usr/share/doc/qt6/;" --every 12 --unit hour --start "2026-01-01 08:00" >/dev/null
  "$build/bin/mrv" --home "$MORVANE_HOME" index >/dev/null 2>&1
fi
start "$MORVANE_HOME"
w=$(window "$main")
shoot search "$w"
click "$w" 190 22  # the "Index Menu" tab
shoot index "$w"
click "$w" 60 22  # back to "Search": the focus returns to the search box
xdotool type --window "$w" --delay 20 "*.cpp"
xdotool key --window "$w" Return
shoot results "$w"
click "$w" 714 270  # the preview's button on the bar right of the results
click "$w" 420 74  # the first row
shoot preview "$w"
stop

start "$MORVANE_HOME"
w=$(window "$main")
click "$w" 622 18  # "Help"
shoot help "$(window Help)"
stop

start "$MORVANE_HOME"
w=$(window "$main")
click "$w" 557 18  # "Setup"
shoot setup "$(window Setup)"
stop
