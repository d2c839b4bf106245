#!/usr/bin/env bash
# Builds the Debian package from build/, installs it with apt as a user would,
# tries the installed programs under a fresh HOME, and removes the package.
# Needs root (apt-get) and a build in build/; ./test runs it after ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

if dpkg-query -W -f='${Status}' morvane 2>/dev/null | grep -q "install ok installed"; then
  echo "install-test: a morvane package is installed already; remove it first (apt-get remove morvane)" >&2
  exit 1
fi

fail() { echo "install-test: $*" >&2; exit 1; }

rm -f build/morvane_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(echo build/morvane_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
depends=$(dpkg-deb -f "$deb" Depends)
echo "install-test: $deb, Depends: $depends"
for lib in libc6 libqt6widgets6 libicu72 libzip4; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib"
done
# Without a colour emoji font every emoji of a file name shows as two boxes.
[[ $(dpkg-deb -f "$deb" Recommends) == *fonts-noto-color-emoji* ]] || fail "Recommends lacks fonts-noto-color-emoji"
# Debian's own check of the package: no error and no warning. An override,
# where one is needed, ships in the package with a line that says why.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps.sh installs it)"
lintian --fail-on error,warning "$deb" >&2 ||
  fail "lintian finds errors or warnings in $deb (above)"

work=$(mktemp -d)
cleanup() {
  [ -n "${gui:-}" ] && kill "$gui" 2>/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq morvane >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$PWD/$deb" >/dev/null

for f in /usr/bin/mrv /usr/bin/morvane /usr/share/applications/morvane.desktop \
    /usr/share/icons/hicolor/scalable/apps/morvane.svg /usr/share/icons/hicolor/16x16/apps/morvane.png \
    /usr/share/icons/hicolor/256x256/apps/morvane.png /usr/share/man/man1/mrv.1.gz \
    /usr/share/man/man1/morvane.1.gz /usr/share/bash-completion/completions/mrv \
    /usr/share/zsh/vendor-completions/_mrv; do
  [ -f "$f" ] || fail "$f is not installed"
done
ls /usr/share/metainfo/*.metainfo.xml >/dev/null || fail "no metainfo installed"
for lang in English German French Spanish; do
  for ext in lng ico; do
    [ -f "/usr/share/morvane/lang/$lang.$ext" ] || fail "$lang.$ext is not installed"
  done
done

# A fresh user: no settings, no catalogue, nothing in the environment that
# points elsewhere.
export HOME=$work/home
mkdir -p "$HOME"
unset MORVANE_HOME XDG_DATA_HOME
data=$HOME/.local/share/morvane/
tree=$work/tree
mkdir -p "$tree/docs/old" "$tree/photos"
echo "minutes of the meeting" >"$tree/docs/minutes.txt"
echo "old notes" >"$tree/docs/old/notes.txt"
echo "not text" >"$tree/photos/beach.jpg"

cd "$work"  # nothing may depend on the current folder
mrv help | grep -qxF "data folder: $data" || fail "mrv help names another data folder: $(mrv help | tail -1)"
mrv add --title "Test tree" --include "$tree/;" >/dev/null
mrv index 2>/dev/null
[ -f "$data/databases/Databases.ini" ] || fail "no catalogue in $data"
[ -e /usr/bin/databases ] && fail "the catalogue went into /usr/bin"
found=$(mrv search "*.txt" 2>/dev/null | sort)
[ "$found" = "$tree/docs/minutes.txt
$tree/docs/old/notes.txt" ] || fail "mrv search *.txt found: $found"
mrv list | cut -f3 | grep -qxF "Test tree" || fail "mrv list lacks the database"
status=0; mrv search "nothing-like-this" >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "a search that finds nothing ended with $status, not 1"
# The installed languages are offered in the data folder's lang/.
[ -f "$data/lang/German.lng" ] || fail "the shipped languages are not in $data/lang"

# Completion offers the commands and the database titles.
(
  source /usr/share/bash-completion/completions/mrv
  COMP_WORDS=(mrv in); COMP_CWORD=1; _mrv
  [ "${COMPREPLY[*]}" = "index" ] || fail "completion of 'mrv in': ${COMPREPLY[*]}"
  COMP_WORDS=(mrv index T); COMP_CWORD=2; _mrv
  [ "${COMPREPLY[*]}" = "Test\\ tree" ] || fail "completion of 'mrv index T': ${COMPREPLY[*]}"
)

# The desktop program on a virtual screen, until its window is mapped. While
# it runs, mrv must see it on the same data folder and refuse to change it.
# Xvfb picks a free display and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; cleanup' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
morvane >"$work/morvane.log" 2>&1 &
gui=$!
shown=""
for _ in $(seq 60); do
  if xwininfo -root -tree 2>/dev/null | grep -q '("morvane" '; then shown=yes; break; fi
  kill -0 "$gui" 2>/dev/null || break
  sleep 0.5
done
[ -n "$shown" ] || { cat "$work/morvane.log" >&2; fail "the window of morvane was not shown within 30 s"; }
refusal=$(mrv add --title "Second" --include "$tree/;" 2>&1 || true)
[[ $refusal == *"running on $data"* ]] || fail "mrv did not see morvane on $data: $refusal"
kill -TERM "$gui"
status=0; wait "$gui" || status=$?
gui=""
[ "$status" = 0 ] || { cat "$work/morvane.log" >&2; fail "morvane ended with $status after SIGTERM"; }
[ -f "$data/ini/MRV.INI" ] || fail "morvane wrote no settings to $data/ini"

echo "install-test: the package installs, runs from $data, and is removed again"
