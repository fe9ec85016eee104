// lorvenquastile: identification of ARMA and GARCH orders of one series.
#include "identification/principal.hpp"
#include "runtime/run.hpp"

int main() { return rt::run_program(ident::principal); }
