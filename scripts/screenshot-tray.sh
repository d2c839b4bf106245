#!/bin/sh
# Shoots a start in the tray: morvane on a virtual screen with a window
# manager and a tray (trayer), from settings that say the window ended
# hidden in the tray while maximised. Prints how many main windows show at
# start (none is right) and the window's state after a click on the icon
# (maximised is right), and saves OUT_DIR/tray-start.png and tray-click.png.
# Usage: scripts/screenshot-tray.sh [BUILD_DIR] [OUT_DIR]
# Needs Xvfb, openbox, trayer, xdotool, xwininfo, xprop and import.
set -eu
build=$(cd "${1:-build}" && pwd)
out=${2:-/tmp/morvane-tray-shots}
mkdir -p "$out"
. "$(dirname "$0")/virtual-desktop.sh"
virtual_desktop 1280x900x24
# The tray at the bottom right corner of the screen.
trayer --edge bottom --align right --width 10 --height 32 --transparent false --tint 0x888888 >/dev/null 2>&1 &
pids="$pids $!"
sleep 1
mkdir -p "$work/home/ini"
{ printf '\377\376'
  printf ';Morvane INI\r\n00000030:wsMinimized\r\n00000035:wsMaximized\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
  >"$work/home/ini/MRV.INI"
MORVANE_HOME="$work/home" "$build/bin/morvane" >/dev/null 2>&1 &
pids="$pids $!"
sleep 4
echo "main windows shown at start: $(xdotool search --onlyvisible --name '^ Morvane$' 2>/dev/null | wc -l)"
import -window root "$out/tray-start.png"
xdotool mousemove 1265 885 click 1
sleep 3
w=$(xdotool search --onlyvisible --name '^ Morvane$' | head -n 1)
echo "after a click on the icon: $(xprop -id "$w" _NET_WM_STATE)"
import -window root "$out/tray-click.png"
