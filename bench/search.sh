#!/usr/bin/env bash
# Times `mrv search` against plocate and grep on the same tree, in one run.
#
#   bench/search.sh [BUILD_DIR] [ENTRIES...]
#
# BUILD_DIR holds bin/mrv (default: build). ENTRIES are tree sizes (default:
# 100000 1000000). Trees, program folders, path lists and locate databases
# go to $MRV_BENCH_DIR (default /tmp/mrv-bench-search) and are reused by the
# next run; delete the folder to start over. Each query runs once after a
# warm-up read of the files (warm cache); the table shows seconds, peak
# resident memory of mrv, and the ratios mrv/plocate and mrv/grep. plocate
# (Debian package plocate) is optional: without it its columns stay empty.
# Not run by CI: numbers belong here, never in unit tests.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(100000 1000000)
mrv=$(cd "$build" && pwd)/bin/mrv
[[ -x $mrv ]] || { echo "no $mrv; build the mrv target first" >&2; exit 2; }
work=${MRV_BENCH_DIR:-/tmp/mrv-bench-search}
mkdir -p "$work"
have_plocate=0
command -v plocate >/dev/null && command -v updatedb.plocate >/dev/null && have_plocate=1
export LC_ALL=C.UTF-8

# seconds and peak KB of one command; the output goes to a file, since GNU
# grep stops at the first match when it writes to /dev/null
timed() {
  /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/stderr.txt" || true
  cat "$work/time.txt" | tail -1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

for n in "${sizes[@]}"; do
  tree=$work/tree$n home=$work/home$n list=$work/list$n.txt locatedb=$work/plocate$n.db
  if [[ ! -f $tree.done ]]; then
    echo "making a tree of $n entries in $tree ..." >&2
    rm -rf "$tree"
    python3 "$here/search_tree.py" "$tree" "$n"
    touch "$tree.done"
  fi
  if [[ ! -f $home/indexed ]]; then
    rm -rf "$home" && mkdir -p "$home"
    "$mrv" --home "$home" add --title "bench$n" --include "$tree/;" >/dev/null
    echo "mrv index: $(timed "$mrv" --home "$home" index) (s, KB)" >&2
    touch "$home/indexed"
  fi
  [[ -s $list ]] || find "$tree/" >"$list"
  if ((have_plocate)) && [[ ! -f $locatedb ]]; then
    updatedb.plocate -U "$tree" -o "$locatedb" --require-visibility no
  fi
  # warm cache
  cat "$home"/databases/*.dbt "$home"/databases/*.prt "$list" >/dev/null
  ((have_plocate)) && cat "$locatedb" >/dev/null

  printf '\n%s entries (%s)\n' "$n" "$(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
  printf '%-14s %8s %8s %8s %9s %8s %12s %9s\n' query mrv_s mrv_cpu mrv_MB plocate_s grep_s mrv/plocate mrv/grep
  run() {  # label, mrv query, plocate args, grep pipeline
    local label=$1 query=$2 ploc=$3 grepcmd=$4
    read -r ms mkb mu msys < <(timed "$mrv" --home "$home" search "$query")
    local mcpu
    mcpu=$(awk -v u="$mu" -v s="$msys" 'BEGIN { printf "%.2f", u + s }')
    local ps="" gs
    if ((have_plocate)); then read -r ps _ < <(timed sh -c "plocate -d '$locatedb' $ploc"); fi
    read -r gs _ < <(timed sh -c "$grepcmd")
    printf '%-14s %8s %8s %8d %9s %8s %12s %9s\n' "$label" "$ms" "$mcpu" $((mkb / 1024)) "${ps:--}" "$gs" \
      "$( [[ -n $ps ]] && ratio "$ms" "$ps" || echo -)" "$(ratio "$ms" "$gs")"
  }
  run pizza 'pizza' "-i pizza" "grep -c -i pizza '$list'"
  run '*.pdf' '*.pdf' "-i '*.pdf'" "grep -c -i '\\.pdf\$' '$list'"
  run a 'a' "-c -i a" "grep -c -i a '$list'"
  run 'report data' 'report data' "-c -i report data" "grep -i report '$list' | grep -c -i data"
  run '<holiday>' '*.* <holiday>' "-c -i holiday" "grep -c -i holiday '$list'"
  run '*.*' '*.*' "-i '*'" "sort -f '$list'"
  echo "(mrv_cpu: user + system seconds over both threads; the *.* grep column is sort -f of the path list)"
done
