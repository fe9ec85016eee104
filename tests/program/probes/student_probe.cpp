// A caller of the Student t generator: reads the degrees of freedom m from
// its standard input, opens "student.res" in the working directory and draws
// one variate with m degrees of freedom, so that the tests see from outside
// how the generator's refusal ends a run. After a draw it writes the record
// " drawn" and returns: a complete run.
#include "models/random_variates.hpp"
#include "runtime/format.hpp"
#include "runtime/reader.hpp"
#include "runtime/run.hpp"
#include "runtime/units.hpp"

namespace {

void body() {
  rt::Integer m = 0;
  rt::read_integer(rt::Unit::console, m);
  rt::open_results("student.res");
  models::tirstudent(m);
  rt::write_free(rt::Unit::results, "drawn");
}

}  // namespace

int main() { return rt::run_program(body); }
