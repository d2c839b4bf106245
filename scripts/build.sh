#!/usr/bin/env bash
# Configures and builds everything into build/.
#   scripts/build.sh [--werror]   --werror: compiler warnings are errors (the test command)
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[[ "${1:-}" == "--werror" ]] && werror=ON
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR="$werror" "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)"
