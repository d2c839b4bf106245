#!/bin/sh
# Starts morvane on a virtual screen under a window manager, uses it as a
# user would (xdotool clicks and types) and saves a PNG of every tab, dialog
# and search mode, at font sizes 8 and 14 and window sizes 734x537 (the
# smallest; a large font may need more) and 1280x800:
#   OUT_DIR/font-F/welcome.png  the welcome dialog of an empty program
#                               folder, over the window of a first start
#   OUT_DIR/font-F/WxH/
#     search.png        the Search tab of a folder with three databases
#     content.png music.png photo.png   the search modes
#     results.png       after "*.c" and Enter, the first row selected
#     delete-files.png  the question of the results' "Delete" button
#     preview.png       the results with the preview open
#     index.png         the Index tab
#     new.png edit.png delete.png export.png import.png   its dialogs
#     stop.png          the stop notice ("Edit" while an index run runs)
#     setup.png help.png
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
# MORVANE_HOME, when set, is the program folder of the shots; every shot
# starts from a copy of it, so the folder itself is left as it was.
# Needs Xvfb, openbox, xdotool, xwininfo and import (imagemagick):
# scripts/deps.sh --screenshot installs them.
# Clicks go to where the controls stand at each font size (the table in
# `places`); a change of layout may need them moved. A dialog that did not
# open is reported, and the run goes on.
set -eu
build=$(cd "${1:-build}" && pwd)
out=${2:-/tmp/morvane-shots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# A screen larger than the largest window.
. "$(dirname "$0")/virtual-desktop.sh"
virtual_desktop 1600x1000x24

# start HOME FONT [W H]: runs morvane in the background on a copy of HOME
# with that font size, sized W x H (or its smallest size, when larger; as it
# opens without them); sets $win, $W and $H.
start() {
  rm -rf "$work/home"
  cp -r "$1" "$work/home"
  mkdir -p "$work/home/ini"
  # MRV.INI is UTF-16LE with a byte order mark; key 00000020 is the size.
  { printf '\377\376'; printf ';Morvane INI\r\n00000020:%s\r\n' "$2" | iconv -f UTF-8 -t UTF-16LE; } \
    >"$work/home/ini/MRV.INI"
  MORVANE_HOME="$work/home" "$build/bin/morvane" >/dev/null 2>&1 &
  app=$!
  win=$(window " Morvane")
  if [ -n "$3" ]; then
    xdotool windowsize "$win" "$3" "$4"
    xdotool windowmove "$win" 40 40
  fi
  sleep 1
  measure
}
# measure: the main window's size now, in $W and $H.
measure() {
  W=$(xwininfo -id "$win" | awk '/Width:/ { print $2 }')
  H=$(xwininfo -id "$win" | awk '/Height:/ { print $2 }')
}
stop() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=""
}
# window TITLE: the id of the visible window with exactly this title, waited
# for at most 10 seconds; empty when none came.
window() {
  timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true
}
# shoot NAME WINDOW: saves the window once the screen has settled.
shoot() {
  sleep 1
  if [ -n "$2" ]; then
    import -window "$2" "$dir/$1.png"
    echo "$dir/$1.png"
  else
    echo "$dir/$1.png: the window did not open" >&2
  fi
}
# click X Y: a left click at this point of the main window.
click() {
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.3
}
# dialog NAME TITLE: shoots the dialog of that title and closes it.
dialog() {
  d=$(window "$2")
  shoot "$1" "$d"
  [ -n "$d" ] && xdotool key Escape
  sleep 0.5
}

# places FONT: where the controls stand at that font size, left and top
# edges of the window first, then distances from the right and bottom edges.
places() {
  case "$1" in
  8)
    searchTab="60 22" indexTab="190 22" searchBox="100 52" contentBox="20 77" contentMenu="233 101"
    firstResult=71 buttonsY=67 firstDatabase=132 setupX=187 helpX=117 linksY=19 deleteFromBottom=55 ;;
  14)
    searchTab="67 28" indexTab="197 28" searchBox="100 66" contentBox="20 99" contentMenu="309 132"
    firstResult=95 buttonsY=81 firstDatabase=163 setupX=258 helpX=160 linksY=23 deleteFromBottom=67 ;;
  esac
}
# The results' "Delete" button: one row of eight at 1280 pixels, two or
# three rows at the smallest size.
deleteButton() {
  case "$1-$2" in
  8-734x537) echo "538 $((H - deleteFromBottom))" ;;
  14-734x537) echo "398 $((H - deleteFromBottom))" ;;
  *) echo "$((W - 220)) $((H - deleteFromBottom))" ;;
  esac
}

if [ -z "${MORVANE_HOME:-}" ]; then
  MORVANE_HOME="$work/example"
  mkdir -p "$MORVANE_HOME"
  src=$(cd "$(dirname "$0")/.." && pwd)
  mrv() { "$build/bin/mrv" --home "$MORVANE_HOME" "$@" >/dev/null; }
  mrv add --title "Program sources" --include "$src/app/;$src/engine/;"
  mrv add --title "Documents" --include "/usr/share/doc/;" --exclude "/usr/share/doc/qt6/;" \
    --every 12 --unit hour --start "2026-01-01 08:00"
  # Large enough that an index run is still going when "Edit" is pressed.
  mrv add --title "System" --include "/usr/;"
  "$build/bin/mrv" --home "$MORVANE_HOME" index >/dev/null 2>&1
fi
mkdir -p "$work/empty"

for font in ${ONLY_FONT:-8 14}; do
  places "$font"
  # The welcome dialog over the window as the first start places it; the
  # dialog has no title, so the screen where the window stands is saved.
  dir="$out/font-$font"
  mkdir -p "$dir"
  start "$work/empty" "$font" ""
  sleep 1
  x=$(xwininfo -id "$win" | awk '/Absolute upper-left X:/ { print $4 }')
  y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y:/ { print $4 }')
  import -window root -crop "${W}x${H}+$x+$y" +repage "$dir/welcome.png"
  echo "$dir/welcome.png"
  stop

  for size in ${ONLY_SIZE:-734x537 1280x800}; do
    dir="$out/font-$font/$size"
    mkdir -p "$dir"
    w_=${size%x*}
    h_=${size#*x}


    start "$MORVANE_HOME" "$font" "$w_" "$h_"
    shoot search "$win"
    # The search modes: content (text), music and photo from the content menu.
    click $contentBox
    shoot content "$win"
    # The menu: "Search Text", its two options, "Search Music MP3", and
    # "Search Photo JPG - TIFF" last (Up from the top reaches it).
    click $contentMenu
    xdotool key Down Down Down Down Return
    shoot music "$win"
    click $contentMenu
    xdotool key Up Return
    shoot photo "$win"
    click $contentMenu
    xdotool key Down Return
    # A search, its first row, the question of "Delete", then the preview.
    click $searchBox
    xdotool type --delay 20 "*.c"
    xdotool key Return
    sleep 1
    click $((W - 300)) "$firstResult"
    shoot results "$win"
    click $(deleteButton "$font" "$size")
    dialog delete-files "Delete"
    click $((W - 20)) $((H / 2))
    shoot preview "$win"
    measure
    click $((W - 20)) $((H / 2))

    click $indexTab
    shoot index "$win"
    click 68 "$buttonsY"
    dialog new "New"
    click 300 "$firstDatabase"
    click 180 "$buttonsY"
    dialog edit "Edit"
    click 292 "$buttonsY"
    dialog delete "Delete"
    click 521 "$buttonsY"
    dialog export "Export"
    click 409 "$buttonsY"
    dialog import "Import"
    # "Edit" while the index run of the button goes on: the stop notice.
    click 638 "$buttonsY"
    click 180 "$buttonsY"
    dialog stop "Stop Index"
    # A run that has ended by then lets "Edit" go ahead after the notice.
    e=$(window "Edit")
    [ -n "$e" ] && xdotool key Escape
    sleep 1
    click $searchTab

    # The links stand at the right edge, wherever it is now (an open preview
    # may have widened the window).
    measure
    click $((W - setupX)) "$linksY"
    dialog setup "Setup"
    click $((W - helpX)) "$linksY"
    dialog help "Help"
    stop
  done
done
