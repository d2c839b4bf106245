#!/usr/bin/env bash
# Times `mrv search` against plocate on the same tree, in one run, and says
# for each target whether it is met; exits 1 when one is missed.
#
#   bench/search.sh [BUILD_DIR] [ENTRIES...]
#
# BUILD_DIR holds bin/mrv (default: build). ENTRIES are tree sizes (default:
# 1000000; the targets are for 1 000 000). Trees, program folders and locate
# databases go to $MRV_BENCH_DIR (default /tmp/mrv-bench-search) and are
# reused by the next run; delete the folder to start over. Each command runs
# three times after a warm-up read of the files (warm cache), twenty-one
# times when it takes under a tenth of a second (a few milliseconds of noise
# on a busy machine are a tenth of such a run), and the best time counts;
# the output formats are timed against each other in turns. Output goes to
# a file, as a user's pipe would take it.
# Needs: python3, plocate (updatedb.plocate), GNU time:
#   apt-get install plocate time
# Not run by CI: numbers belong here, never in unit tests.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(1000000)
mrv=$(cd "$build" && pwd)/bin/mrv
[[ -x $mrv ]] || { echo "no $mrv; build the mrv target first" >&2; exit 2; }
for tool in plocate updatedb.plocate python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "search.sh: $tool is missing (apt-get install plocate time)" >&2; exit 2; }
done
work=${MRV_BENCH_DIR:-/tmp/mrv-bench-search}
mkdir -p "$work"
export LC_ALL=C.UTF-8
missed=0

# One run: seconds (to a tenth of a ms: a selective search takes a few tens
# of them) and its peak KB.
once() {
  local start end
  # The last run's output goes first: freeing hundreds of megabytes of it is
  # no part of the next run.
  rm -f "$work/out.txt"
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>/dev/null || true
  end=$(date +%s%N)
  # GNU time says first when the command failed (mrv exits 1 finding nothing).
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(tail -n 1 "$work/time.txt")"
}
# Best of three, or of 21 for a quick command: seconds and the peak KB of
# that run.
best() {
  local t=999 kb=0 s k run=0
  while ((run < 3)) || { ((run < 21)) && awk -v a="$t" 'BEGIN { exit !(a < 0.1) }'; }; do
    run=$((run + 1))
    read -r s k < <(once "$@")
    if awk -v a="$s" -v b="$t" 'BEGIN { exit !(a < b) }'; then t=$s; kb=$k; fi
  done
  echo "$t $kb"
}
# label, value, target, "<=" or "<": prints a line and counts a miss.
check() {
  local ok
  ok=$(awk -v v="$2" -v t="$3" -v op="$4" 'BEGIN { print (op == "<" ? v < t : v <= t) ? "yes" : "NO" }')
  printf '  %-44s %8s   target %s %-6s %s\n' "$1" "$2" "$4" "$3" "$ok"
  [[ $ok == yes ]] || missed=1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 99) }'; }
# The most memory of a command's own beyond the files it maps (RssAnon,
# looked at every 5 ms) in KB, and the lines it printed: an untimed run.
anon_peak() {
  local peak=0 kb pid
  "$@" >"$work/out.txt" 2>/dev/null &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    kb=$(awk '/^RssAnon/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [[ -n $kb ]] && ((kb > peak)) && peak=$kb
    sleep 0.005
  done
  wait "$pid" || true
  echo "$peak $(wc -l <"$work/out.txt")"
}

for n in "${sizes[@]}"; do
  tree=$work/tree$n home=$work/home$n locatedb=$work/plocate$n.db
  if [[ ! -f $tree.done ]]; then
    echo "making a tree of $n entries in $tree ..." >&2
    rm -rf "$tree"
    python3 "$here/search_tree.py" "$tree" "$n"
    touch "$tree.done"
  fi
  if [[ ! -f $home/indexed ]]; then
    rm -rf "$home" && mkdir -p "$home"
    "$mrv" --home "$home" add --title "bench$n" --include "$tree/;" >/dev/null
    "$mrv" --home "$home" index 2>/dev/null
    touch "$home/indexed"
  fi
  [[ -f $locatedb ]] || updatedb.plocate -U "$tree" -o "$locatedb" --require-visibility no
  # The window, closed, keeps only the packed index: a search unpacks it.
  compgen -G "$home/databases/*.dbt" >/dev/null || "$mrv" --home "$home" search pizza >/dev/null 2>&1 || true
  cat "$home"/databases/*.dbt "$home"/databases/*.prt "$locatedb" >/dev/null  # warm cache

  printf '\n%s entries, %s cores, load %s\n' "$n" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
  # The first selective search after an index run makes the copy of the
  # names that the later ones read (in the cache folder): timed once.
  rm -rf "$home/cache"
  start=$(date +%s%N)
  "$mrv" --home "$home" search pizza >/dev/null 2>&1 || true
  end=$(date +%s%N)
  printf '  %-44s %8s s (makes the copy of the names; no target)\n' "pizza, first search" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')"
  # mrv_MB: the peak of all memory, the mapped index files' pages included;
  # B/found: the peak beyond them, per entry found (B/entry: per entry of
  # the catalogue).
  printf '  %-14s %9s %9s %9s %9s %9s %9s %9s\n' query mrv_s mrv_MB plocate_s mrv/plocate found B/found B/entry
  declare -A secs=() mbs=() ratios=() perfound=()
  for spec in "pizza|pizza|-i pizza" "pdf|*.pdf|-i *.pdf" "a|a|-i a" "all|*.*|/"; do
    IFS='|' read -r key query ploc <<<"$spec"
    read -r ms mkb < <(best "$mrv" --home "$home" search "$query")
    read -r ps _ < <(best plocate -d "$locatedb" $ploc)
    read -r akb found < <(anon_peak "$mrv" --home "$home" search "$query")
    secs[$key]=$ms mbs[$key]=$((mkb / 1024)) ratios[$key]=$(ratio "$ms" "$ps")
    perfound[$key]=$((akb * 1024 / (found > 0 ? found : 1)))
    printf '  %-14s %9s %9s %9s %9s %9s %9s %9s\n' "$query" "$ms" "${mbs[$key]}" "$ps" "${ratios[$key]}" "$found" \
      "${perfound[$key]}" "$((akb * 1024 / n))"
  done
  # The formats against each other in turns, five rounds, best of each: the
  # machine's pace drifts over a run, and the ratio is of these three alone.
  declare -A fmt=([paths]=999 [tsv]=999 [csv]=999)
  for _ in 1 2 3 4 5; do
    for f in paths tsv csv; do
      read -r s _ < <(once "$mrv" --home "$home" search --format "$f" "*.*")
      fmt[$f]=$(awk -v a="$s" -v b="${fmt[$f]}" 'BEGIN { print (a < b ? a : b) }')
    done
  done
  printf '  %-14s paths %s s, tsv %s s, csv %s s (five rounds in turns)\n' "*.* formats" "${fmt[paths]}" \
    "${fmt[tsv]}" "${fmt[csv]}"
  echo
  check "pizza: mrv/plocate" "${ratios[pizza]}" 1.0 "<="
  check "*.pdf: mrv/plocate" "${ratios[pdf]}" 0.3 "<="
  check "a: mrv/plocate" "${ratios[a]}" 1.0 "<="
  check "*.*: mrv/plocate /" "${ratios[all]}" 1.5 "<="
  check "pizza: peak MB" "${mbs[pizza]}" 64 "<"
  check "*.*: peak MB" "${mbs[all]}" 200 "<"
  check "*.*: bytes an entry found beyond the mapping" "${perfound[all]}" 64 "<="
  check "*.* tsv / paths" "$(ratio "${fmt[tsv]}" "${fmt[paths]}")" 1.5 "<="
  check "*.* csv / paths" "$(ratio "${fmt[csv]}" "${fmt[paths]}")" 1.5 "<="
done
exit $missed
