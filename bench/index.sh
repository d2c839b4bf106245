#!/usr/bin/env bash
# Times a whole `mrv index` run (walk, write, pack) against the standard tools
# on the same tree, warm cache, in one run, and prints the ratios and the peak
# memory of mrv.
#
#   bench/index.sh [ENTRIES [TREE]]     defaults: 1000000, /tmp/mrv-bench-tree-ENTRIES
#
# Needs: a built mrv (build/bin/mrv, or MRV=/path/to/mrv), python3, hyperfine,
# plocate (updatedb.plocate) and GNU time:  apt-get install hyperfine plocate time
# COLD=1 adds one run of each after dropping the caches (root).
# Not run by CI. The targets for 1 000 000 entries on 2 cores: mrv index no
# slower than updatedb.plocate, at most 0.6x find -printf, under 64 MB peak;
# the script says for each whether it is met, and exits 1 when one is missed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
entries=${1:-1000000}
tree=${2:-/tmp/mrv-bench-tree-$entries}
mrv=${MRV:-$here/../build/bin/mrv}
[ -x "$mrv" ] || { echo "index.sh: no mrv at $mrv (build first, or set MRV)" >&2; exit 2; }
for tool in hyperfine updatedb.plocate python3; do
    command -v "$tool" >/dev/null || { echo "index.sh: $tool is missing (apt-get install hyperfine plocate)" >&2; exit 2; }
done

python3 "$here/tree-gen.py" "$tree" "$entries"
work=$(mktemp -d /tmp/mrv-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/ini" "$work/home/databases"
"$mrv" --home "$work/home" add --title bench --include "$tree" >/dev/null

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
    -n "mrv index" "'$mrv' --home '$work/home' index 2>/dev/null" \
    -n "find -printf" "find '$tree' -printf '%s %T@ %p\n' >/dev/null" \
    -n "updatedb.plocate" "updatedb.plocate -U '$tree' -o '$work/plocate.db' -l no"

/usr/bin/time -f '%M' -o "$work/peak" "$mrv" --home "$work/home" index 2>/dev/null
# COLD=1 (root): one run of each after the caches are dropped.
if [[ ${COLD:-} == 1 ]]; then
    cold() {
        sync && echo 3 >/proc/sys/vm/drop_caches
        local t=$(date +%s%N)
        "$@" >/dev/null 2>&1
        echo $((($(date +%s%N) - t) / 1000000))
    }
    mrv_cold=$(cold "$mrv" --home "$work/home" index)
    find_cold=$(cold find "$tree" -printf '%s %T@ %p\n')
    echo "cold cache: mrv index $mrv_cold ms, find -printf $find_cold ms, ratio $(awk -v a="$mrv_cold" -v b="$find_cold" 'BEGIN { printf "%.2f", a / b }')   target <= 0.6"
fi
items=$("$mrv" --home "$work/home" list | cut -f6)

python3 - "$work/times.json" "$(cat "$work/peak")" "$items" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
mrv, find, plocate = runs["mrv index"], runs["find -printf"], runs["updatedb.plocate"]
peak = int(sys.argv[2]) / 1024
print("\nentries indexed: %s, %s cores, load %s" % (sys.argv[3], sys.argv[4], sys.argv[5]))
print("  mrv index %.3f s, find -printf %.3f s, updatedb.plocate %.3f s" % (mrv, find, plocate))
entries = int(sys.argv[3].replace(",", "")) if sys.argv[3].replace(",", "").isdigit() else 0
if entries:
    # Flat in the tree's size is the aim: a figure that grows with it shows here.
    print("  mrv peak %.1f MB, %.1f bytes an entry" % (peak, peak * 1024 * 1024 / entries))
missed = 0
def check(label, value, target, strict=False):
    global missed
    ok = value < target if strict else value <= target
    missed |= not ok
    print("  %-28s %8.2f   target %s %-6s %s" % (label, value, "<" if strict else "<=", target, "yes" if ok else "NO"))
check("mrv / find -printf", mrv / find, 0.6)
check("mrv / updatedb.plocate", mrv / plocate, 1.0)
check("mrv peak MB", peak, 64, strict=True)
sys.exit(missed)
PY
