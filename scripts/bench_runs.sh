#!/usr/bin/env bash
# Times whole runs of the optimised program on simulated series of 10^4, 10^5
# and 10^6 values (SIZES), K = 12 and 20 (KS), methods 2 and 3, with the peak resident
# memory reported by /usr/bin/time -v. Prints one line per run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLVQ_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target lorvenquastile make_example >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-9s %-3s %-7s %-9s %s\n' n K method seconds peak_MB
for n in ${SIZES:-10000 100000 1000000}; do
  build-bench/make_example "$n" 1 > "$work/lorvenquastile.don"
  for k in ${KS:-12 20}; do
    for method in 2 3; do
      answers="$k\n$method\n2\n"
      [ "$method" = 3 ] && answers="$k\n$method\n2\n2\n"
      (cd "$work" && printf "$answers" | /usr/bin/time -v "$OLDPWD/build-bench/lorvenquastile" \
        >/dev/null 2>"$work/time.txt") || true
      secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
      kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
      printf '%-9s %-3s %-7s %-9s %s\n' "$n" "$k" "$method" "$secs" "$((kb / 1024))"
    done
  done
done
