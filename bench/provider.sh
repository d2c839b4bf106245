#!/usr/bin/env bash
# Times the desktop search provider against the bench catalogue of
# bench/search.sh: for each of 15 three-letter terms, GetInitialResultSet
# beside a bare D-Bus ping of the same provider (Peer.Ping), both made by
# gdbus, so starting gdbus counts on both sides and the difference is the
# search. Cold: the first call after D-Bus activation (a provider started
# for that call), warm: the same term again. Median and worst of the 15.
#
#   bench/provider.sh [BUILD_DIR]
#
# Needs the bench catalogue (run bench/search.sh once), dbus-run-session
# and gdbus (scripts/deps.sh). Not run by CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
provider=$build/bin/morvane-search-provider
[[ -x $provider ]] || { echo "no $provider; build the morvane-search-provider target" >&2; exit 2; }
home=${MRV_BENCH_DIR:-/tmp/mrv-bench-search}/home1000000
[[ -f $home/indexed ]] || { echo "no bench catalogue in $home; run bench/search.sh first" >&2; exit 2; }

if [[ -z ${PROVIDER_BENCH_INSIDE:-} ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/services"
  # One second of idleness ends it, so each cold call meets a fresh start.
  printf '[D-BUS Service]\nName=io.github.morvane.SearchProvider\nExec=%s --idle 1\n' "$provider" \
    >"$work/services/io.github.morvane.SearchProvider.service"
  cat >"$work/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/services</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
  MORVANE_HOME=$home PROVIDER_BENCH_INSIDE=1 dbus-run-session --config-file="$work/session.conf" -- "$0" "$build"
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit
fi

dest=(--session --dest io.github.morvane.SearchProvider)
us() { echo $(( ($2 - $1) / 1000 )); }  # nanoseconds to microseconds
timed() {  # prints microseconds of the gdbus call
  local a b
  a=$(date +%s%N)
  gdbus call "${dest[@]}" "$@" >/dev/null
  b=$(date +%s%N)
  us "$a" "$b"
}
search() { timed --object-path /io/github/morvane/SearchProvider \
  --method org.gnome.Shell.SearchProvider2.GetInitialResultSet "['$1']"; }
ping() { timed --object-path / --method org.freedesktop.DBus.Peer.Ping; }
gone() { ! gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.NameHasOwner io.github.morvane.SearchProvider | grep -q true; }

terms=(piz caf rep pho not sum inv dat tra mus let dra fam bud log)
cold=() warm=()
for t in "${terms[@]}"; do
  while ! gone; do sleep 0.2; done
  c=$(search "$t")      # activation and the search
  p=$(ping)
  w=$(search "$t")
  p2=$(ping)
  base=$(( (p + p2) / 2 ))
  cold+=($(( c - base ))) warm+=($(( w - base )))
  awk -v t="$t" -v c=$((c - base)) -v w=$((w - base)) -v p="$base" \
    'BEGIN { printf "  %-4s cold %6.1f ms  warm %6.1f ms  (ping %5.1f ms)\n", t, c / 1000, w / 1000, p / 1000 }'
done
summary() {
  local name=$1; shift
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  awk -v n="$name" -v m="${sorted[7]}" -v w="${sorted[14]}" \
    'BEGIN { printf "%s beyond a ping: median %.1f ms, worst %.1f ms\n", n, m / 1000, w / 1000 }'
}
summary "cold (first call after activation)" "${cold[@]}"
summary "warm" "${warm[@]}"
