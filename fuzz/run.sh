#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (integer overflow checks included) in
# build-fuzz, and runs each for SECONDS seconds (default 180) from the seed
# inputs in fuzz/seeds/<target>. New inputs go to build-fuzz/corpus/<target>,
# findings to build-fuzz/findings/<target>.
#   fuzz/run.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # absolute paths: the program target works in a scratch directory
seconds=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(reader_fuzz program_fuzz model_fuzz)
flags="-fsanitize=fuzzer-no-link,address,undefined,signed-integer-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLVQ_TESTS=OFF \
  -DLVQ_FUZZ=ON -DCMAKE_CXX_FLAGS="$flags -DRT_CHECK_BOUNDS" >/dev/null
cmake --build build-fuzz -j3 --target "${targets[@]}"
for t in "${targets[@]}"; do
  mkdir -p "$root/build-fuzz/corpus/$t" "$root/build-fuzz/findings/$t"
  echo "== $t, $seconds s"
  ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0 \
    "build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -close_fd_mask=3 \
    -artifact_prefix="$root/build-fuzz/findings/$t/" "$root/build-fuzz/corpus/$t" "$root/fuzz/seeds/$t" 2>&1 |
    grep -E "^(#[0-9]+ *DONE|stat::|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" || true
done
