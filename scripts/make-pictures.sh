#!/usr/bin/env bash
# Makes the pictures that are checked in beside their sources, so a build
# needs neither tool: the program icon's PNG sizes from dist/icons/morvane.svg
# (rsvg-convert, Debian librsvg2-bin) and the 16x16 flag pictures of the
# language files, lang/<Name>.ico (ImageMagick). Run it after changing either.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" dist/icons/morvane.svg -o "dist/icons/morvane-$size.png"
done

# A flag is drawn as 16x12 pixels, one letter a pixel, and placed in rows 2
# to 13 of a transparent 16x16 picture.
flag() {  # name, then the colour of each letter, then 12 rows of 16 letters
  local name=$1 colours=$2
  shift 2
  {
    echo '/* XPM */'
    echo 'static char *flag[] = {'
    echo "\"16 12 $(wc -w <<<"$colours") 1\","
    for c in $colours; do echo "\"${c%%=*} c ${c#*=}\","; done
    for row in "$@"; do echo "\"$row\","; done
    echo '};'
  } | convert xpm:- -background none -gravity center -extent 16x16 "lang/$name.ico"
}
flag German "K=#000000 R=#dd0000 G=#ffce00" \
  KKKKKKKKKKKKKKKK KKKKKKKKKKKKKKKK KKKKKKKKKKKKKKKK KKKKKKKKKKKKKKKK \
  RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR \
  GGGGGGGGGGGGGGGG GGGGGGGGGGGGGGGG GGGGGGGGGGGGGGGG GGGGGGGGGGGGGGGG
flag French "B=#0055a4 W=#ffffff R=#ef4135" \
  BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR \
  BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR \
  BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR BBBBBWWWWWWRRRRR
flag Spanish "R=#aa151b Y=#f1bf00" \
  RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR YYYYYYYYYYYYYYYY \
  YYYYYYYYYYYYYYYY YYYYYYYYYYYYYYYY YYYYYYYYYYYYYYYY YYYYYYYYYYYYYYYY \
  YYYYYYYYYYYYYYYY RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR
# The Union Flag, as far as 16x12 pixels carry it.
flag English "B=#012169 W=#ffffff R=#c8102e" \
  RWBBBBWRRWBBBBWR WRRWBBWRRWBBWRRW BWWRRWWRRWWRRWWB BBBWWRWRRWRWWBBB \
  WWWWWWWRRWWWWWWW RRRRRRRRRRRRRRRR RRRRRRRRRRRRRRRR WWWWWWWRRWWWWWWW \
  BBBWWRWRRWRWWBBB BWWRRWWRRWWRRWWB WRRWBBWRRWBBWRRW RWBBBBWRRWBBBBWR
