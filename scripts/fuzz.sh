#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined sanitizers) and
# runs each for a while on a seed corpus. Targets that write their own seeds
# do so when MORVANE_FUZZ_SEEDS names the corpus folder.
#
#   scripts/fuzz.sh [SECONDS [TARGET ...]]   defaults: 600 s, every fuzz_* target
#
# Corpora and crash files stay in build-fuzz/corpus/<target> and
# build-fuzz/crashes/<target>. Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DMORVANE_FUZZ=ON \
    -DMORVANE_BUILD_APP=OFF -DMORVANE_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in fuzz/*_fuzz.cpp; do
        name=$(basename "$src" _fuzz.cpp)
        targets+=("fuzz_$name")
    done
fi
cmake --build "$build" --target "${targets[@]}" -j"${JOBS:-2}"
status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    crashes="$build/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    # The EXIF reader takes up to 256000 bytes of a TIFF and the content scan
    # works in 61440- and 65536-byte blocks: their inputs must reach past that.
    case $target in
        fuzz_exif|fuzz_content) max_len=262144 ;;
        *) max_len=4096 ;;
    esac
    echo "== $target: $seconds s"
    if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 MORVANE_FUZZ_SEEDS="$corpus" "$build/fuzz/$target" "$corpus" \
            -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=20 \
            -artifact_prefix="$crashes/" -print_final_stats=1 2>"$build/$target.log"; then
        echo "$target: FAILED, see $build/$target.log and $crashes" >&2
        status=1
    else
        grep -E "^(Done|stat::number_of_executed_units)" "$build/$target.log" || true
    fi
done
exit $status
