#!/usr/bin/env bash
# Times the content search of `mrv search` against grep and ripgrep on the
# same files of the benchmark tree, warm cache, in one run, and prints ratios.
#
#   bench/content.sh [ENTRIES [TREE]]   defaults: 1000000, /tmp/mrv-bench-text-tree-ENTRIES
#
# mrv reads the file list from its index (built here first), so it needs no
# directory walk; grep and rg walk the tree and restrict themselves to
# "*.txt". Needs: a built mrv (build/bin/mrv, or MRV=/path/to/mrv), python3,
# hyperfine; rg is measured when installed. Not run by CI. Targets: mrv at most
# 1.0x grep and within 1.5x of rg; whole word and case within 1.5x of plain.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
entries=${1:-1000000}
tree=${2:-/tmp/mrv-bench-text-tree-$entries}
mrv=${MRV:-$here/../build/bin/mrv}
[ -x "$mrv" ] || { echo "content.sh: no mrv at $mrv (build first, or set MRV)" >&2; exit 2; }
for tool in hyperfine python3 grep; do
    command -v "$tool" >/dev/null || { echo "content.sh: $tool is missing (apt-get install hyperfine)" >&2; exit 2; }
done

# The ".txt" files hold real text (tree-gen.py --text): zeros would be passed
# over by rg as binary and measure nothing.
python3 "$here/tree-gen.py" --text "$tree" "$entries"
work=$(mktemp -d /tmp/mrv-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/ini" "$work/home/databases"
"$mrv" --home "$work/home" add --title bench --include "$tree" >/dev/null
"$mrv" --home "$work/home" index 2>/dev/null

# Exit status 1 means "nothing found" for all three tools: not a failure here.
commands=(
    -n "mrv content" "'$mrv' --home '$work/home' search --content pizza '*.txt' >/dev/null"
    -n "mrv content whole word" "'$mrv' --home '$work/home' search --content pizza --whole-word '*.txt' >/dev/null"
    -n "mrv content case" "'$mrv' --home '$work/home' search --content pizza --content-case '*.txt' >/dev/null"
    -n "grep" "grep -rli -F pizza --include='*.txt' '$tree' >/dev/null"
)
if command -v rg >/dev/null; then
    commands+=(-n "rg" "rg -l -i -F -g '*.txt' pizza '$tree' >/dev/null")
fi
hyperfine --ignore-failure --warmup 1 --runs "${RUNS:-3}" --export-json "$work/times.json" "${commands[@]}"

python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
plain, grep = runs["mrv content"], runs["grep"]
print()
print("mrv content pizza '*.txt':  %.3f s   mrv/grep = %.2f (target <= 1.00)" % (plain, plain / grep))
if "rg" in runs:
    print("rg -l -i -F -g '*.txt':     %.3f s   mrv/rg   = %.2f (target <= 1.50)" % (runs["rg"], plain / runs["rg"]))
else:
    print("rg:                         not installed, not measured")
print("whole word:                 %.3f s   /plain   = %.2f (target <= 1.50)" % (runs["mrv content whole word"], runs["mrv content whole word"] / plain))
print("case sensitive:             %.3f s   /plain   = %.2f (target <= 1.50)" % (runs["mrv content case"], runs["mrv content case"] / plain))
PY
