#!/usr/bin/env bash
# Installs the Debian 12 packages Morvane needs to build, package, test and run.
# One list for everything; only missing packages are installed.
set -euo pipefail
packages=(
  cmake ninja-build g++ binutils pkg-config ccache
  qt6-base-dev libgl-dev qt6-pdf-dev qt6-multimedia-dev
  libicu-dev libzip-dev zlib1g-dev libisal-dev libblkid-dev libxxhash-dev libfuse3-dev
  fuse3 ncdu
  libgtest-dev
  e2fsprogs dosfstools mount
  xvfb xauth fonts-dejavu-core
  openbox trayer xdotool
  scdoc dpkg-dev file desktop-file-utils appstream x11-utils lintian
  dbus libglib2.0-bin
)
# Only for looking at the window: scripts/screenshot.sh asks for these.
if [[ "${1:-}" == "--screenshot" ]]; then
  packages+=(imagemagick python3)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
