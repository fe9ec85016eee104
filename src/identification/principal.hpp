// The main program: reads the series, holds the console dialogue and writes
// the report "lorvenquastile.res" in the working directory.
#pragma once

namespace ident {

// The whole run, ended by a stop or a failure that rt::run_program handles:
// `final_stop` after the complete report (exit status 0); an early stop
// (status 1) after a fatal error or a check, or after the AR approximation's
// diagnostic for a series of 30 values or fewer; a failure (status 255).
void principal();

}  // namespace ident
