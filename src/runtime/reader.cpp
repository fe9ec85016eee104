// Placeholder: replaced by the free-form reader.
#include "runtime/reader.hpp"

namespace rt {

ParseStatus parse_real(std::string_view, Real&, std::size_t*) { return ParseStatus::illegal; }
ParseStatus parse_integer(std::string_view, Integer&, std::size_t*) { return ParseStatus::illegal; }
bool read_real(Unit, Real&, bool) { return false; }
bool read_integer(Unit, Integer&, bool) { return false; }

}  // namespace rt
