// Fuzz target of the free-form reader: the input is a data file read as the
// count pass reads it, then as Integer answers on the console. Each complete
// line must give what the record parser gives on the whole line (the reader
// keeps only the line's first value), and nothing may fail otherwise than
// with the reader's own failures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "runtime/failure.hpp"
#include "runtime/reader.hpp"
#include "runtime/units.hpp"

namespace {

// What reading the lines of `input` one value at a time must give, by the
// record parser: compares it with what the unit reader gives.
template <class T, class Parse, class Read>
void check_unit(std::string_view input, rt::Unit u, Parse parse, Read read) {
  std::istringstream stream{std::string(input)};
  rt::connect_input(u, &stream);
  T expected{}, got{};
  std::size_t at = 0;
  for (;;) {
    // The next complete line that is not blank, as the record parser sees it.
    rt::ParseStatus status = rt::ParseStatus::blank;
    while (status == rt::ParseStatus::blank) {
      const std::size_t lf = input.find('\n', at);
      if (lf == std::string_view::npos) break;
      status = parse(input.substr(at, lf - at), expected);
      at = lf + 1;
    }
    bool read_one = false;
    try {
      read_one = read(u, got);
    } catch (const rt::Failure& f) {
      if (status != rt::ParseStatus::illegal || f.reason() != rt::kIllegalCharacter) std::abort();
      break;
    }
    if (status == rt::ParseStatus::blank) {  // no line left: the end of the input
      if (read_one) std::abort();
      break;
    }
    if (!read_one || status == rt::ParseStatus::illegal) std::abort();
    if (std::memcmp(&expected, &got, sizeof got) != 0 && !(expected != expected && got != got)) std::abort();
  }
  rt::connect_input(u, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_unit<rt::Real>(
      input, rt::Unit::data, [](std::string_view s, rt::Real& v) { return rt::parse_real(s, v); },
      [](rt::Unit u, rt::Real& v) { return rt::read_real(u, v, true); });
  check_unit<rt::Integer>(
      input, rt::Unit::console, [](std::string_view s, rt::Integer& v) { return rt::parse_integer(s, v); },
      [](rt::Unit u, rt::Integer& v) { return rt::read_integer(u, v, true); });
  return 0;
}
