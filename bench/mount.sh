#!/usr/bin/env bash
# Times `mrv mount` on a large catalogue: its start and memory, `find` over
# the mount (first walk, kernel cache empty; then again) against `find` over
# the tree it was indexed from, du over both, and the first listing of a
# 10 000-entry folder. One run each; says the machine's load, which the first walk feels
# most (every folder is a round trip to the mrv process).
#
#   bench/mount.sh [BUILD_DIR] [TREE]
#
# TREE defaults to the tree of bench/search.sh ($MRV_BENCH_DIR/tree1000000,
# made by it); it is indexed into a program folder of its own below
# $MRV_BENCH_DIR. Needs root or fuse3's fusermount3, and GNU time.
# Exits 0 when every target is met, 1 when one is missed.
# Not run by CI: numbers belong here, never in unit tests.
set -euo pipefail
missed=0
# value, target: 1 when the value is not below the target.
over() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v >= t) }'; }

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
work=${MRV_BENCH_DIR:-/tmp/mrv-bench-search}
tree=${2:-$work/tree1000000}
mrv=$(cd "$build" && pwd)/bin/mrv
[[ -x $mrv ]] || { echo "no $mrv; build the mrv target first" >&2; exit 2; }
[[ -d $tree ]] || { echo "no tree $tree; run bench/search.sh first or name one" >&2; exit 2; }
home=$work/mount-home point=$work/mount-point
mkdir -p "$point"

if [[ ! -f $home/indexed-$(basename "$tree") ]]; then
  rm -rf "$home" && mkdir -p "$home"
  "$mrv" --home "$home" add --title bench --include "$tree/;" >/dev/null
  "$mrv" --home "$home" index 2>/dev/null
  mkdir -p "$work/mount-10k" && (cd "$work/mount-10k" && seq -f "file number %05g.txt" 1 10000 | xargs -d '\n' touch)
  "$mrv" --home "$home" add --title tenk --include "$work/mount-10k/;" >/dev/null
  "$mrv" --home "$home" index tenk 2>/dev/null
  touch "$home/indexed-$(basename "$tree")"
fi

ms() { echo $((($(date +%s%N) - $1) / 1000000)); }
# mount DB: starts it in the background, waits until it serves.
mount_db() {
  "$mrv" --home "$home" mount "$1" "$point" 2>"$work/mount.err" &
  pid=$!
  until [[ $(stat -f -c %T "$point") == fuseblk || $(stat -f -c %T "$point") == fuse ]]; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/mount.err" >&2; exit 1; }
    sleep 0.02
  done
}
unmount() { fusermount3 -u "$point"; wait "$pid" || true; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
mount_db bench
start=$(sed -n 's/.* mounted at .* in \(.*\) s;.*/\1/p' "$work/mount.err")
echo "  mount start                      $start s   target < 1"
over "$start" 1 && missed=1
entries=$(sed -n 's/.*(\([0-9]*\) entries).*/\1/p' "$work/mount.err")
anon=$(awk '/RssAnon/ { print $2 }' "/proc/$pid/status")
echo "  memory beyond the mapping        $((anon / 1024)) MB, $((anon * 1024 / entries)) bytes an entry ($entries entries)   target < 100"
over $((anon * 1024 / entries)) 100 && missed=1
find "$tree" >/dev/null  # the tree warm, as the mount's server is
t=$(date +%s%N); find "$point" >/dev/null; first=$(ms "$t")
t=$(date +%s%N); find "$point" >/dev/null; again=$(ms "$t")
t=$(date +%s%N); find "$tree" >/dev/null; real=$(ms "$t")
unmount
echo "  find over the mount, first walk  $first ms"
echo "  find over the mount, again       $again ms"
echo "  find over the tree               $real ms"
ratio=$(awk -v a="$first" -v b="$real" 'BEGIN { printf "%.2f", a / b }')
echo "  ratio (first walk / tree)        $ratio   target <= 3"
over "$ratio" 3.0001 && missed=1
# A walk that asks every file's attributes, as du and ncdu do: it must not
# pay for the lean listings that serve find.
mount_db bench
t=$(date +%s%N); du -s --apparent-size "$point" >/dev/null; du_first=$(ms "$t")
unmount
t=$(date +%s%N); du -s --apparent-size "$tree" >/dev/null; du_real=$(ms "$t")
echo "  du over the mount, first walk    $du_first ms"
echo "  du over the tree                 $du_real ms"
mount_db tenk
t=$(date +%s%N); ls -f "$point" >/dev/null; listed=$(ms "$t")
unmount
echo "  first listing of 10 000 entries  $listed ms   target < 50"
over "$listed" 50 && missed=1
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $missed
