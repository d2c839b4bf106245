#!/bin/sh
# Checks that the desktop program's files depend on each other one way only:
#  - only the shell (app/ui/) and app/main.cpp include ui/MainForm.h: a tab
#    or a panel gets what it needs from its owner, never from the window;
#  - no files include each other, directly or round a longer loop. A header
#    and its source count as one (SearchTab.h and SearchTab.cpp), so two
#    sources that include each other's headers form a loop too.
# Usage: scripts/check-includes.sh [APP_DIR]   (default: app/ beside scripts/)
set -eu
app=${1:-$(dirname "$0")/../app}
cd "$app"
failed=0

# "file included" for every #include "..." of an app file that names an app
# header (engine and Qt headers are not looked at).
edges=$(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort | while read -r file; do
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r header; do
    if [ -f "$header" ]; then echo "$file $header"; fi
  done
done)

window=$(echo "$edges" | awk '$2 == "ui/MainForm.h" && $1 !~ /^ui\// && $1 != "main.cpp" { print $1 }')
if [ -n "$window" ]; then
  echo "these files include ui/MainForm.h but are no part of the shell (app/ui/):"
  echo "$window" | sed 's/^/  /'
  failed=1
fi

# A file stands for its module: the path without .h or .cpp.
modules=$(echo "$edges" | sed -E 's/\.(h|cpp)( |$)/\2/g' | awk '$1 != $2')
if ! loop=$(echo "$modules" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  echo "these files include each other (a header and its source count as one):"
  echo "$loop" | sed -e 's/^tsort: -: input contains a loop:$/  a loop:/' -e 's/^tsort: /    /'
  failed=1
fi

if [ "$failed" -eq 0 ]; then
  echo "includes: $(echo "$edges" | wc -l) checked, the shell alone includes ui/MainForm.h, no loops"
fi
exit "$failed"
