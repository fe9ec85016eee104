#!/usr/bin/env bash
# Builds the program, runs it on a scratch copy of examples/ with the shipped
# answers, and shows the session (each answer after its question), the line on
# standard error and the report (converted from Latin-1 for the terminal).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "building the program in build-example (cmake, g++) ..."
cmake -S . -B build-example -DCMAKE_BUILD_TYPE=Release -DLVQ_TESTS=OFF >/dev/null
cmake --build build-example -j "$(nproc 2>/dev/null || echo 2)" --target lorvenquastile | sed -u 's/^/  /'
rm -rf scratch && mkdir scratch
cp examples/lorvenquastile.don scratch/
status=0
(cd scratch && ../build-example/lorvenquastile < ../examples/answers.txt > console.txt 2> stderr.txt) || status=$?

echo "== the session (questions on standard output, answers from examples/answers.txt)"
# Every console line of a run is a question (it ends in "?" or ") "); the
# answer it read is shown on the next line, as a terminal would echo it.
tr -d '\r' < scratch/console.txt | awk -v answers=examples/answers.txt '
  { print }
  /(\?|\? |\) )$/ { if ((getline a < answers) > 0) print a }'
echo "== standard error"
cat scratch/stderr.txt
echo "== scratch/lorvenquastile.res"
iconv -f LATIN1 -t UTF-8 scratch/lorvenquastile.res | tr -d '\r'
if [ "$status" -eq 0 ]; then
  echo "The line \" STOP \" on standard error, with exit status 0, is the program's normal end."
elif [ "$status" -eq 1 ]; then
  echo "The run stopped early with exit status 1: the last line of the report (or of the session) says why."
  exit "$status"
else
  echo "The run failed with exit status $status: the lines beginning with \"? \" above give the reason."
  exit "$status"
fi
