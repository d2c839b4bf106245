#!/bin/sh
# Shoots the preview's viewer modes and the About window: starts morvane on a
# virtual screen under a window manager with a database of one small file of
# each kind (RTF, web page, PDF, Word document, WAV, MP3 with tags, old
# Windows text, picture), searches "*", opens the preview and saves a PNG
# per row as the down arrow walks the results; then the thumbnails of all
# rows, the preview below the results ("Change Layout") and the About window:
#   OUT_DIR/row-N.png menu.png thumbnails.png thumbnail-one.png below.png about.png
# Usage: scripts/screenshot-viewer.sh [BUILD_DIR] [OUT_DIR]
# Needs what scripts/screenshot.sh needs, and python3 to write the files.
set -eu
build=$(cd "${1:-build}" && pwd)
out=${2:-/tmp/morvane-viewer-shots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
. "$(dirname "$0")/virtual-desktop.sh"
virtual_desktop 1600x1000x24

files="$work/files"
mkdir -p "$files"
python3 - "$files" <<'PY'
import struct, sys, wave, zipfile, math
d = sys.argv[1]
open(d + "/a-letter.rtf", "wb").write(
    b"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
    b"\\f0\\fs36\\qc {\\b Caf\\'e9 Morvane}\\par\\pard\\fs22 A letter in {\\i italic}, {\\ul underlined} and "
    b"{\\cf1 red} text.\\par {\\cf2\\fs28 Na\\'efve \\u8364? prices}\\par}")
open(d + "/b-page.html", "w").write(
    "<html><head><meta charset='utf-8'><title>Page</title></head><body><h1>A web page</h1>"
    "<p>Drawn from the <b>local</b> file: caf\u00e9, <i>na\u00efve</i>.</p><ul><li>one</li><li>two</li></ul>"
    "<img src='http://example.invalid/remote.png'></body></html>")
# A one-page PDF by hand.
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>", None,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
stream = b"BT /F1 24 Tf 40 110 Td (A PDF page) Tj ET"
objs[3] = b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream"
pdf = b"%PDF-1.4\n"
offsets = []
for i, o in enumerate(objs, 1):
    offsets.append(len(pdf))
    pdf += b"%d 0 obj\n" % i + o + b"\nendobj\n"
xref = len(pdf)
pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for off in offsets:
    pdf += b"%010d 00000 n \n" % off
pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(d + "/c-document.pdf", "wb").write(pdf)
with zipfile.ZipFile(d + "/d-report.docx", "w") as z:
    z.writestr("word/document.xml", "<w:document><w:body><w:p><w:r><w:t>Quarterly report</w:t></w:r></w:p>"
               "<w:p><w:r><w:t>Sales rose in</w:t><w:tab/><w:t>every region.</w:t></w:r></w:p></w:body></w:document>")
with wave.open(d + "/e-tone.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i / 8000 * 2 * math.pi * 440))) for i in range(8000)))
def field(s, n): return s.encode("latin-1").ljust(n, b"\0")
open(d + "/f-song.mp3", "wb").write(b"\xff\xfb\x90\x00" + bytes(2000) + b"TAG" + field("Whole Lotta Love", 30)
    + field("Led Zeppelin", 30) + field("Led Zeppelin II", 30) + b"1969" + field("", 30) + bytes([17]))
open(d + "/g-old-windows.txt", "wb").write("Caf\u00e9 cr\u00e8me \u2013 \u20ac 3,50\r\nNa\u00efve r\u00e9sum\u00e9\r\n".encode("cp1252"))
PY
# A picture by ImageMagick.
convert -size 320x200 gradient:skyblue-navy "$files/h-picture.png"

home="$work/home"
mkdir -p "$home/ini"
"$build/bin/mrv" --home "$home" add --title "Samples" --include "$files/;" >/dev/null
"$build/bin/mrv" --home "$home" index >/dev/null 2>&1
{ printf '\377\376'; printf ';Morvane INI\r\n00000020:8\r\n00000520:False\r\n00000530:520\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
  >"$home/ini/MRV.INI"
MORVANE_HOME="$home" "$build/bin/morvane" >/dev/null 2>&1 &
app=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --name "^ Morvane\$" | head -n 1)
xdotool windowsize "$win" 1280 800
xdotool windowmove "$win" 40 40
sleep 1
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.5; }
shoot() { sleep 1.5; import -window "$win" "$out/$1.png"; echo "$out/$1.png"; }
# Search "*", select the first row, open the preview (its bar at the right
# edge), which shows the row at once, and walk the rows.
click 100 52
xdotool type --delay 20 "*"
xdotool key Return
sleep 1
click 400 71
click 1260 400
for n in 1 2 3 4 5 6 7 8; do
  shoot "row-$n"
  xdotool key Down
done
# The preview menu, then "Thumbnails" (its ninth item) for every row.
click 1253 76
sleep 1
import -window root -crop 1280x800+40+40 +repage "$out/menu.png"
echo "$out/menu.png"
xdotool key Down Down Down Down Down Down Down Down Down Return
sleep 0.5
click 319 719
shoot thumbnails
# One selected picture: one thumbnail, its whole cell.
click 400 197
shoot thumbnail-one
# "Change Layout", the menu's last item: the preview below the results.
click 1253 76
xdotool key Up Return
shoot below
# The About window.
click 1232 19
about=$(timeout 10 xdotool search --sync --onlyvisible --name "^About\$" | head -n 1)
sleep 1
import -window "$about" "$out/about.png"
echo "$out/about.png"
