// Fuzz target of the whole program: the input is the data file, then a NUL
// byte, then the console answers. The run is the main program's, in a
// scratch directory, under the stop handler: it must end with a stop or a
// failure report (statuses 0, 1, 255), never otherwise; the sanitizers
// watch the rest. Answers asking for more than 40
// autocorrelations are passed over: they are slow, not different.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "identification/principal.hpp"
#include "runtime/array.hpp"
#include "runtime/reader.hpp"
#include "runtime/run.hpp"
#include "runtime/units.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/lvq-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  rt::detail::cap_memory(64 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view series = input.substr(0, nul);
  const std::string answers(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
  // The first answer that holds a value: K.
  std::istringstream first(answers);
  for (std::string line; std::getline(first, line);) {
    rt::Integer k = 0;
    const rt::ParseStatus s = rt::parse_integer(line, k);
    if (s == rt::ParseStatus::blank) continue;
    if (s == rt::ParseStatus::value && (k > 40 || k < -40)) return -1;
    break;
  }
  std::ofstream("lorvenquastile.don", std::ios::binary) << series;
  std::istringstream console_in(answers);
  std::ostringstream console_out;
  rt::connect_input(rt::Unit::console, &console_in);
  rt::connect_output(rt::Unit::console, &console_out);
  const int status = rt::run_program(ident::principal);
  if (status != 0 && status != 1 && status != 255) std::abort();
  return 0;
}
