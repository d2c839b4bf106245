#!/usr/bin/env bash
# Content fingerprints: the first run over a tree, a re-index of the
# unchanged tree with fingerprints against one without, `mrv dupes --by
# content` over the result, and the reading speed over a few large files
# from the page cache (and, with COLD=1, after dropping it: needs root).
#
#   bench/fingerprints.sh [ENTRIES [TREE]]   defaults: 1000000, /tmp/mrv-bench-text-tree-ENTRIES
#
# The tree is tree-gen.py's --text tree: most files are sparse (a 200 000-entry
# tree is 33 GB in size and 236 MB on disk), so the first run measures the
# handling of holes more than the disk. Needs a built mrv (build/bin/mrv, or
# MRV=/path/to/mrv), python3 and GNU time (apt-get install time). RUNS sets
# the re-index runs of each kind (default 5), alternated; medians are shown.
# Target: a re-index with fingerprints at most 1.2x one without; exits 1 when
# it is missed. Not run by CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
entries=${1:-1000000}
tree=${2:-/tmp/mrv-bench-text-tree-$entries}
mrv=${MRV:-$here/../build/bin/mrv}
runs=${RUNS:-5}
[ -x "$mrv" ] || { echo "fingerprints.sh: no mrv at $mrv (build first, or set MRV)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "fingerprints.sh: GNU time is missing (apt-get install time)" >&2; exit 2; }

python3 "$here/tree-gen.py" --text "$tree" "$entries"
work=$(mktemp -d /tmp/mrv-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plain" "$work/prints"
"$mrv" --home "$work/plain" add --title bench --include "$tree" >/dev/null
"$mrv" --home "$work/prints" add --title bench --include "$tree" --fingerprints on >/dev/null

# One line per run: label, wall s, user s, system s, peak KB.
timed() {
    local label=$1
    shift
    /usr/bin/time -f "$label %e %U %S %M" -o "$work/one" "$@" >/dev/null 2>"$work/err" || true
    cat "$work/one" >>"$work/times"
}
: >"$work/times"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
timed first "$mrv" --home "$work/prints" index
"$mrv" --home "$work/plain" index >/dev/null 2>&1
for ((i = 0; i < runs; i++)); do
    timed plain "$mrv" --home "$work/plain" index
    timed prints "$mrv" --home "$work/prints" index
done
timed dupes "$mrv" --home "$work/prints" dupes --by content

# Large files of random bytes: reading and hashing, nothing else.
big=/tmp/mrv-bench-fingerprint-files
if [[ ! -f $big/.done ]]; then
    mkdir -p "$big"
    for i in 1 2 3 4; do head -c 268435456 /dev/urandom >"$big/f$i.bin"; done
    touch "$big/.done"
fi
mkdir -p "$work/big"
"$mrv" --home "$work/big" add --title big --include "$big" --fingerprints on >/dev/null
side=$(ls "$work/big/databases/"*.dbo)
side=${side%.dbo}.dbh
cat "$big"/*.bin >/dev/null
for ((i = 0; i < runs; i++)); do
    rm -f "$side"
    timed warm "$mrv" --home "$work/big" index
done
if [[ ${COLD:-0} == 1 ]]; then
    for ((i = 0; i < 2; i++)); do
        rm -f "$side"
        sync
        echo 3 >/proc/sys/vm/drop_caches
        timed cold "$mrv" --home "$work/big" index
    done
fi

python3 - "$work/times" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)" "$entries" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    label, wall, user, system, peak = line.split()
    rows.setdefault(label, []).append((float(wall), float(user) + float(system), int(peak) / 1024))
def med(label, i):
    return statistics.median(r[i] for r in rows[label])
print("\n%s entries, %s cores, load after %s" % (sys.argv[4], sys.argv[2], sys.argv[3]))
print("  first run with fingerprints   %6.2f s wall, %6.2f s CPU, %4.0f MB peak" % rows["first"][0])
for label in ("plain", "prints"):
    print("  re-index %-20s %6.2f s wall, %6.2f s CPU (medians of %d), %4.0f MB peak"
          % ("without" if label == "plain" else "with fingerprints", med(label, 0), med(label, 1),
             len(rows[label]), max(r[2] for r in rows[label])))
print("  dupes --by content            %6.2f s wall, %6.2f s CPU, %4.0f MB peak" % rows["dupes"][0])
gib = 1.0
for label in ("warm", "cold"):
    if label in rows:
        print("  1 GiB of large files, %s    %6.2f GiB/s wall, %6.2f GiB/s per core of CPU time"
              % (label, gib / med(label, 0), gib / med(label, 1)))
ratio = med("prints", 0) / med("plain", 0)
ok = ratio <= 1.2
print("  %-28s %6.2f   target <= 1.20   %s (CPU time: %.2f)" % ("re-index with / without", ratio,
      "yes" if ok else "NO", med("prints", 1) / med("plain", 1)))
sys.exit(0 if ok else 1)
PY
