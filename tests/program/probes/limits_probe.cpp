// The main program under small limits, so that the tests meet the largest
// count and the memory failure of a long line without files of gigabytes:
// the count of values stops at 5 and the arrays and the reader's line may
// hold 1 MiB together.
#include "identification/principal.hpp"
#include "runtime/array.hpp"
#include "runtime/reader.hpp"
#include "runtime/run.hpp"

int main() {
  rt::detail::limit_count(5);
  rt::detail::cap_memory(1 << 20);
  return rt::run_program(ident::principal);
}
