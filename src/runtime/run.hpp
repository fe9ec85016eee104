// The stop handler around a whole program.
#pragma once

namespace rt {

// Runs `body`, then handles how it ended, with one exit status for every
// program:
//   0    a complete run: `body` returned, or ended with `final_stop`;
//   1    a stop that cut the run short (`stop`: a fatal error, a check, a
//        refused answer);
//   255  an input/output or memory failure (Failure, or an allocation that
//        throws).
// After a stop every unit is flushed and closed, then " STOP " and the stop
// text and a line feed go to standard error (returning counts as a stop with
// a blank text). After a failure the units are closed and the report lines,
// each beginning with "? ", go to standard error. A results file that cannot
// be closed ends the run as a failure: after a stop its report replaces the
// stop line, after a failure it follows the failure's report.
// SIGPIPE and SIGXFSZ are ignored for the whole run, so that a write to a
// console whose reader has gone, or a write beyond the file-size limit,
// fails (EPIPE, EFBIG) and is reported instead of killing the process.
int run_program(void (*body)());

}  // namespace rt
