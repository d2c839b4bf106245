#!/usr/bin/env bash
# Times `mrv dupes` over one database of the benchmark tree (sizes from a few
# bytes to megabytes, names that repeat) and says whether the targets are
# met; exits 1 when one is missed.
#
#   bench/dupes.sh [ENTRIES [TREE]]     defaults: 1000000, /tmp/mrv-bench-tree-ENTRIES
#
# Needs: a built mrv (build/bin/mrv, or MRV=/path/to/mrv), python3, GNU time
# (apt-get install time). Target for 1 000 000 entries: under 2 s and under
# 300 MB, for every key. Not run by CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
entries=${1:-1000000}
tree=${2:-/tmp/mrv-bench-tree-$entries}
mrv=${MRV:-$here/../build/bin/mrv}
[ -x "$mrv" ] || { echo "dupes.sh: no mrv at $mrv (build first, or set MRV)" >&2; exit 2; }
python3 "$here/tree-gen.py" "$tree" "$entries"
work=$(mktemp -d /tmp/mrv-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$mrv" --home "$work" add --title bench --include "$tree" >/dev/null
"$mrv" --home "$work" index 2>/dev/null
missed=0
printf '%s entries, %s cores, load %s\n' "$entries" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
for key in size name,size name,size,date; do
  /usr/bin/time -f "%e %M" -o "$work/time" "$mrv" --home "$work" dupes --by "$key" >"$work/out" 2>"$work/err" || true
  read -r s kb <"$work/time"
  mb=$((kb / 1024))
  ok=$(awk -v s="$s" -v m="$mb" 'BEGIN { print (s < 2 && m < 300) ? "yes" : "NO" }')
  [[ $ok == yes ]] || missed=1
  printf '  --by %-15s %6s s %6s MB   target < 2 s, < 300 MB   %s   (%s)\n' "$key" "$s" "$mb" "$ok" "$(tail -1 "$work/err")"
done
exit $missed
