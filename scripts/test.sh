#!/usr/bin/env bash
# Builds everything twice (optimised, then with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; then builds
# the numerical and identification tests with ThreadSanitizer and runs those
# of the parallel routines (test names with Workers or WorkerPool), any
# report failing the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
for variant in release asan; do
  dir=build-$variant
  opts=(-DCMAKE_BUILD_TYPE=Release)
  [ "$variant" = asan ] && opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLVQ_SANITIZE=ON)
  echo "== $variant build"
  cmake -S . -B "$dir" "${opts[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests"
  (cd "$dir" && ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0 ctest --output-on-failure -j "$jobs" --timeout 900)
done
echo "== tsan build"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLVQ_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target worker_tests
echo "== tsan tests"
# Address-space randomisation off where the kernel allows it: ThreadSanitizer's
# fixed memory layout can clash with the wide randomisation of newer kernels.
norand=()
setarch "$(uname -m)" -R true 2>/dev/null && norand=(setarch "$(uname -m)" -R)
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:exitcode=66 "${norand[@]}" ctest --output-on-failure -j "$jobs" --timeout 900 \
  --no-tests=error -R 'Workers|WorkerPool')
