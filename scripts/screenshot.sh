#!/bin/sh
# Starts morvane on a virtual screen and saves PNGs to check the look:
#   welcome.png  the welcome dialog of an empty program folder
#   search.png   the Search tab, and index.png the Index tab, of a program
#                folder with two databases (made and indexed with mrv)
#   results.png  the Search tab after a search for "*.cpp" in them
#   preview.png  that search with the preview open on its first row
#   help.png     the help window, setup.png the setup dialog
# Usage: scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
# MORVANE_HOME, when set, is used for the two tab shots instead of the
# example folder (the user's own catalogue is never touched otherwise).
set -eu
build=${1:-build}
out=${2:-/tmp/morvane-shots}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() {  # name, home, tab [, query]
  MORVANE_HOME="$2" MORVANE_SCREENSHOT_TAB="$3" MORVANE_SCREENSHOT_QUERY="${4:-}" xvfb-run -a -s "-screen 0 1024x700x24" sh -c "
    \"$build/bin/morvane\" & pid=\$!
    sleep 3
    import -window root \"$out/$1.png\"
    kill \$pid; wait \$pid" >/dev/null 2>&1 || true
  echo "$out/$1.png"
}

mkdir -p "$work/empty"
shoot welcome "$work/empty" search

if [ -z "${MORVANE_HOME:-}" ]; then
  MORVANE_HOME="$work/example"
  mkdir -p "$MORVANE_HOME"
  "$build/bin/mrv" --home "$MORVANE_HOME" add --title "Program sources" --include "$(pwd)/app/;$(pwd)/engine/;" >/dev/null
  "$build/bin/mrv" --home "$MORVANE_HOME" add --title "Documents" --include "/usr/share/doc/;" \
    --exclude "/usr/share/doc/qt6/;" --every 12 --unit hour --start "2026-01-01 08:00" >/dev/null
  "$build/bin/mrv" --home "$MORVANE_HOME" index >/dev/null 2>&1
fi
shoot search "$MORVANE_HOME" search
shoot index "$MORVANE_HOME" index
shoot results "$MORVANE_HOME" search "*.cpp"
shoot preview "$MORVANE_HOME" preview "*.cpp"
shoot help "$MORVANE_HOME" help
shoot setup "$MORVANE_HOME" setup
