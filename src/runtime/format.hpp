// Free-form and fixed-layout output.
//
// An Item is one value of an output list: a text, an Integer, a Real or a
// Complex. `format_free` renders a free-form record; `format_fixed` renders a
// statement with a layout string written exactly as the report's layouts are
// given, e.g. "(1x,i2,15x,f7.3,15x,f7.3,15x,f7.3)", and returns its records
// (one statement can write several lines). `write_free` and `write_fixed` add
// the records to a unit.
//
// Free-form rules: the record starts with one blank; a text item is written
// unchanged, preceded by one blank when it follows a number; a number is
// preceded by two blanks (one blank and "-" when negative); Integers are plain
// digits; Reals whose magnitude rounded to 7 significant digits lies in
// [0.1, 10^6) take the fixed form with 6 significant digits, zero is
// "0.000000", everything else the E form d.ddddddE+xx (also the values from
// 999999.5 up that 6 digits would round to 10^6); INF, -INF and NaN as
// letters, a NaN never signed. A Complex is one blank and "(re,im)", each part
// written as a free-form Real without blanks; a text after it, as after any
// number, gets one blank.
//
// Fixed layouts: nX, quoted texts, /, Iw, Fw.d, Ew.d, Aw, A, SP, SS, repeat
// counts and nested groups; reversion to the last top-level group when items
// remain; after the last item the statement carries out the descriptors that
// need no item up to the next one that needs an item; no line ends in blanks
// produced by X; asterisks on overflow. Reals are rounded once, half away from
// zero, on the exact binary value (digits beyond the 8th significant one are
// zeros); negative zero prints as zero, a negative value that rounds to zero
// keeps its "-"; INF, -INF (+INF under SP) and NaN stand right-justified in F
// and E fields. A Complex item takes two descriptors, real part first.
// Parsed layouts are cached, so a layout in a loop is parsed once.
//
// A malformed layout, an item of the wrong kind for its descriptor (I takes
// Integers, F and E Reals, A texts) or items that no descriptor can take are
// programming errors: format_fixed throws std::invalid_argument.
#pragma once

#include <complex>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "runtime/real.hpp"
#include "runtime/units.hpp"

namespace rt {

using Item = std::variant<std::string, Integer, Real, Complex>;

// Conversions to an Item. Doubles are refused on purpose: a value must be
// rounded to a Real (or be an Integer) before it is written.
inline Item make_item(std::string_view s) { return Item(std::string(s)); }
inline Item make_item(const char* s) { return Item(std::string(s)); }
inline Item make_item(const std::string& s) { return Item(s); }
inline Item make_item(Integer v) { return Item(v); }
inline Item make_item(Real v) { return Item(v); }
inline Item make_item(Complex v) { return Item(v); }
Item make_item(double) = delete;
Item make_item(long) = delete;
Item make_item(long long) = delete;
Item make_item(bool) = delete;

std::string format_free(const std::vector<Item>& items);
std::vector<std::string> format_fixed(std::string_view layout, const std::vector<Item>& items);

// The free-form text of one Real, without its leading blanks ("0.250000",
// "-1.50000", "1.000000E+06", "NaN").
std::string free_real(Real v);

void write_free_items(Unit u, const std::vector<Item>& items);
void write_fixed(Unit u, std::string_view layout, const std::vector<Item>& items);

// An item list from values: make_items("(", p, q, ")").
template <class... Args>
std::vector<Item> make_items(const Args&... args) {
  return {make_item(args)...};
}

// write_free(Unit::results, "nombre de données :", n);
template <class... Args>
void write_free(Unit u, const Args&... args) {
  write_free_items(u, std::vector<Item>{make_item(args)...});
}

}  // namespace rt
