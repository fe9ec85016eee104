#!/usr/bin/env bash
# Builds the program, runs it on a scratch copy of examples/ with the shipped
# answers, and shows the report (converted from Latin-1 for the terminal).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-example -DCMAKE_BUILD_TYPE=Release -DLVQ_TESTS=OFF >/dev/null
cmake --build build-example -j "$(nproc 2>/dev/null || echo 2)" --target lorvenquastile >/dev/null
rm -rf scratch && mkdir scratch
cp examples/lorvenquastile.don scratch/
(cd scratch && ../build-example/lorvenquastile < ../examples/answers.txt)
echo "== scratch/lorvenquastile.res"
iconv -f LATIN1 -t UTF-8 scratch/lorvenquastile.res | tr -d '\r'
