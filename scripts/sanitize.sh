#!/usr/bin/env bash
# Builds and runs the tests under sanitizers, in a build folder of their own.
#   scripts/sanitize.sh [address,undefined]   every test (the test command runs this)
#   scripts/sanitize.sh thread                the engine's and mrv's tests: for changes to threads
# The plain build in build/ stays the one that is packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizers=${1:-address,undefined}
app=ON
case "$sanitizers" in
  # The window's tests would need a Qt built for the thread sanitizer to mean anything.
  thread) dir=build-tsan app=OFF ;;
  *) dir=build-asan ;;
esac
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# -O1 and line tables only: the sanitizers' own cost dominates, and the build
# stays within CI's time on two cores.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DMORVANE_SANITIZE="$sanitizers" -DMORVANE_BUILD_APP=$app -DMORVANE_WERROR=ON "${launcher[@]}" >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake --build "$dir" -j"$(nproc)"
(cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 900)
