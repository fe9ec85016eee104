#!/usr/bin/env bash
# Times whole runs of the optimised program on simulated series, with the peak
# resident memory reported by /usr/bin/time -v. Prints one line per run.
#
# Cases: every n of SIZES (default 10^4, 10^5, 10^6) with every K of KS
# (default 12 and 20) and methods 2 and 3; or CASES, a list of n:K:method
# triples (e.g. CASES="1000000:20:3 100000:300:3"). The answers are K, the
# method and BIC.
#
# CPUS: the CPU sets each case runs on, side by side: "all" (no restriction,
# the default) or a taskset list such as 0 or 0-3 (e.g. CPUS="0 0-1 0-3 all").
# BASELINE: the path of another build of the program (an older commit, say),
# run beside this one on the same cases and CPU sets. REPEAT: runs of each,
# the best time kept (default 1). Every report of a case is compared byte for
# byte with the first one of that case: the last column says "same" or
# "DIFFERENT" (and the script then exits with status 1).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLVQ_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc 2>/dev/null || echo 2)" --target lorvenquastile make_example >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=("$PWD/build-bench/lorvenquastile")
[ -n "${BASELINE:-}" ] && programs+=("$(realpath "$BASELINE")")

cases=()
if [ -n "${CASES:-}" ]; then
  read -r -a cases <<<"$CASES"
else
  for n in ${SIZES:-10000 100000 1000000}; do
    for k in ${KS:-12 20}; do cases+=("$n:$k:2" "$n:$k:3"); done
  done
fi

status=0
printf '%-9s %-4s %-7s %-6s %-9s %-9s %-8s %s\n' n K method cpus program seconds peak_MB report
made=""
for c in "${cases[@]}"; do
  IFS=: read -r n k method <<<"$c"
  if [ "$made" != "$n" ]; then
    build-bench/make_example "$n" 1 >"$work/lorvenquastile.don"
    made=$n
  fi
  answers="$k\n$method\n2\n"
  [ "$method" = 3 ] && answers="$k\n$method\n2\n2\n"
  rm -f "$work/first.res"
  for cpus in ${CPUS:-all}; do
    pin=()
    [ "$cpus" != all ] && pin=(taskset -c "$cpus")
    for prog in "${programs[@]}"; do
      label=this
      [ "$prog" != "${programs[0]}" ] && label=baseline
      best="" kb=0 same=same
      for _ in $(seq "${REPEAT:-1}"); do
        (cd "$work" && printf "$answers" | "${pin[@]}" /usr/bin/time -v "$prog" >/dev/null 2>"$work/time.txt") || true
        secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time.txt")
        if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$secs; fi
        kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
        if [ ! -f "$work/first.res" ]; then
          cp "$work/lorvenquastile.res" "$work/first.res"
        elif ! cmp -s "$work/first.res" "$work/lorvenquastile.res"; then
          same=DIFFERENT
          status=1
        fi
      done
      printf '%-9s %-4s %-7s %-6s %-9s %-9s %-8s %s\n' "$n" "$k" "$method" "$cpus" "$label" "$best" "$((kb / 1024))" "$same"
    done
  done
done
exit $status
