#!/usr/bin/env bash
# Builds the content benchmark and runs it on a generated tree (or on the tree
# given as the first argument). Not run by CI.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-bench-content"
cmake -S "$root/bench/content" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target content_bench
if [ $# -ge 1 ]; then
  "$build/content_bench" --tree "$1"
else
  tree="$(mktemp -d /tmp/mrv-content-bench-XXXXXX)"
  trap 'rm -rf "$tree"' EXIT
  "$build/content_bench" --make "$tree" --files "${FILES:-20000}"
fi
