// The stop handler around a whole program.
#pragma once

namespace rt {

// Runs `body`, then handles how it ended. A Stop: every unit is flushed and
// closed, " STOP " and the stop text and a line feed go to standard error,
// the result is 0. A Failure (or an allocation that throws): the units are
// closed, the report lines, each beginning with "? ", go to standard error,
// the result is 255. Returning normally counts as a stop with a blank text.
// A results file that cannot be closed ends the run as a failure: after a
// stop its report replaces the stop line, after a failure it follows the
// failure's report. SIGPIPE is ignored for the whole run, so that a write to
// a console whose reader has gone fails (unit *) instead of killing the run.
int run_program(void (*body)());

}  // namespace rt
