// The main program: reads the series, holds the console dialogue and writes
// the report "lorvenquastile.res" in the working directory.
#pragma once

namespace ident {

// The whole run; ends with a stop (or a failure) that rt::run_program handles.
void principal();

}  // namespace ident
