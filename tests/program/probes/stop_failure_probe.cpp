// A tiny program that ends in a stop or a failure chosen by the first answer
// on its standard input, so that the tests see the end of a run from outside
// the process: the line on standard error, the files left behind and the
// exit status.
//
//   1  returns normally (the end of a main program)
//   2  stops early with a text (as nrerror does)
//   3  reads a second answer (illegal text or end of input fail)
//   4  opens the results file and the data file of the working directory,
//      counts the values, reads them and writes them, one per record, and
//      ends the complete run with the final stop
//   5  asks for more memory than the machine has
//   6  meets an allocation that throws
#include <charconv>
#include <new>
#include <string>

#include "runtime/array.hpp"
#include "runtime/failure.hpp"
#include "runtime/reader.hpp"
#include "runtime/run.hpp"
#include "runtime/units.hpp"

namespace {

std::string shortest(rt::Real v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

void copy_series() {
  rt::open_results("lorvenquastile.res");
  rt::open_data("lorvenquastile.don");
  rt::write_record(rt::Unit::results, " début");
  rt::Real scratch = 0;
  rt::Integer n = 0;
  while (rt::read_real(rt::Unit::data, scratch, true)) ++n;
  rt::write_record(rt::Unit::results, " n=" + std::to_string(n));
  rt::rewind(rt::Unit::data);
  rt::Vector<rt::Real> serie(n);
  for (rt::Integer i = 1; i <= n; ++i) rt::read_real(rt::Unit::data, serie(i));
  for (rt::Integer i = 1; i <= n; ++i) rt::write_record(rt::Unit::results, std::string(" ").append(shortest(serie(i))));
}

void body() {
  rt::Integer mode = 0;
  rt::read_integer(rt::Unit::console, mode);
  rt::write_record(rt::Unit::console, " mode " + std::to_string(mode));
  switch (mode) {
    case 1:
      return;
    case 2:
      rt::stop("program terminated by nrerror");
    case 3: {
      rt::Integer second = 0;
      rt::read_integer(rt::Unit::console, second);
      break;
    }
    case 4:
      copy_series();
      rt::final_stop(" ");
    case 5: {
      rt::Matrix<rt::Real> too_large(1 << 20, 1 << 20);
      too_large(1, 1) = 0;
      break;
    }
    case 6:
      throw std::bad_alloc();
  }
  rt::stop("unexpected end of the probe");
}

}  // namespace

int main() { return rt::run_program(body); }
