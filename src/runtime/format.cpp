// Placeholder: replaced by the free-form writer and the fixed-layout formatter.
#include "runtime/format.hpp"

namespace rt {

std::string free_real(Real v) { return std::to_string(v); }

std::string format_free(const std::vector<Item>&) { return " "; }

std::vector<std::string> format_fixed(std::string_view, const std::vector<Item>&) { return {}; }

void write_free_items(Unit u, const std::vector<Item>& items) { write_record(u, format_free(items)); }

void write_fixed(Unit u, std::string_view layout, const std::vector<Item>& items) {
  for (const auto& r : format_fixed(layout, items)) write_record(u, r);
}

}  // namespace rt
