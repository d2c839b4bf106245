#!/bin/sh
# Starts morvane on a virtual screen and saves a PNG of each tab, to check the
# look. Usage: scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
# MORVANE_HOME is passed through (a temp folder when unset, so the user's own
# catalogue is never touched).
set -eu
build=${1:-build}
out=${2:-/tmp/morvane-shots}
mkdir -p "$out"
: "${MORVANE_HOME:=$(mktemp -d)}"
export MORVANE_HOME

shoot() {  # tab name, then the environment for that shot
  tab=$1
  shift
  env "$@" MORVANE_SCREENSHOT_TAB="$tab" xvfb-run -a -s "-screen 0 1024x700x24" sh -c "
    \"$build/app/morvane\" & pid=\$!
    sleep 3
    import -window root \"$out/$tab.png\"
    kill \$pid" >/dev/null 2>&1
  echo "$out/$tab.png"
}

shoot search
shoot index
