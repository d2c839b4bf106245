#!/usr/bin/env bash
# Times the content search of `mrv search` against ripgrep on the same files
# of the benchmark tree, warm cache, in one run, and says whether the targets
# are met; exits 1 when one is missed.
#
#   bench/content.sh [ENTRIES [TREE]]   defaults: 1000000, /tmp/mrv-bench-text-tree-ENTRIES
#
# mrv reads the file list from its index (built here first), so it needs no
# directory walk; rg walks the tree and takes the "*.txt" files (any case,
# as mrv's query does). A second set of 20 000 UTF-16 text files (with their
# mark) is searched the same way. Needs: a built mrv (build/bin/mrv, or
# MRV=/path/to/mrv), python3, hyperfine, ripgrep:
#   apt-get install hyperfine ripgrep
# Targets: mrv at most 0.8x rg -l -i -F -uu; whole word at most 1.2x the
# plain search; the UTF-16 set at most 0.96x rg (1.2 x 0.8). Not run by CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
entries=${1:-1000000}
tree=${2:-/tmp/mrv-bench-text-tree-$entries}
wide=$tree-utf16
mrv=${MRV:-$here/../build/bin/mrv}
[ -x "$mrv" ] || { echo "content.sh: no mrv at $mrv (build first, or set MRV)" >&2; exit 2; }
for tool in hyperfine python3 rg; do
    command -v "$tool" >/dev/null || { echo "content.sh: $tool is missing (apt-get install hyperfine ripgrep)" >&2; exit 2; }
done

# The ".txt" files hold real text (tree-gen.py --text): zeros would be passed
# over by rg as binary and measure nothing.
python3 "$here/tree-gen.py" --text "$tree" "$entries"
if [[ ! -f $wide/.done ]]; then
    python3 - "$wide" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(11)  # fixed: the same files every time
words = ["pizza", "Pizza", "data", "notes", "the", "and", "café", "日本", "report", "photo"]
for i in range(20000):
    folder = os.path.join(root, "d%03d" % (i % 200))
    os.makedirs(folder, exist_ok=True)
    lines = [" ".join(rng.choice(words[1:]) for _ in range(10)) for _ in range(rng.randint(5, 400))]
    if i % 3 == 0:
        lines.insert(rng.randrange(len(lines)), "a pizza here")
    with open(os.path.join(folder, "w%05d.txt" % i), "wb") as f:
        f.write(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))
open(os.path.join(root, ".done"), "w").close()
PY
fi
work=$(mktemp -d /tmp/mrv-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$mrv" --home "$work" add --title bench --include "$tree" >/dev/null
"$mrv" --home "$work" add --title wide --include "$wide" >/dev/null
"$mrv" --home "$work" index 2>/dev/null

# Exit status 1 means "nothing found" for both tools: not a failure here.
hyperfine --ignore-failure --warmup 1 --runs "${RUNS:-3}" --export-json "$work/times.json" \
    -n "mrv" "'$mrv' --home '$work' search --db bench --content pizza '*.txt' >/dev/null" \
    -n "mrv whole word" "'$mrv' --home '$work' search --db bench --content pizza --whole-word '*.txt' >/dev/null" \
    -n "rg" "rg -l -i -F -uu --iglob '*.txt' pizza '$tree' >/dev/null" \
    -n "mrv utf16" "'$mrv' --home '$work' search --db wide --content pizza '*.txt' >/dev/null" \
    -n "rg utf16" "rg -l -i -F -uu --iglob '*.txt' pizza '$wide' >/dev/null"

python3 - "$work/times.json" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)" <<'PY'
import json, sys
t = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
print("\n%s cores, load %s" % (sys.argv[2], sys.argv[3]))
missed = 0
def check(label, value, target):
    global missed
    ok = value <= target
    missed |= not ok
    print("  %-40s %6.2f   target <= %.2f   %s" % (label, value, target, "yes" if ok else "NO"))
print("  mrv %.3f s, rg %.3f s, whole word %.3f s, utf16: mrv %.3f s, rg %.3f s"
      % (t["mrv"], t["rg"], t["mrv whole word"], t["mrv utf16"], t["rg utf16"]))
check("mrv / rg -l -i -F -uu", t["mrv"] / t["rg"], 0.8)
check("whole word / plain", t["mrv whole word"] / t["mrv"], 1.2)
check("utf16: mrv / rg", t["mrv utf16"] / t["rg utf16"], 0.96)
sys.exit(missed)
PY
