#include "runtime/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/array.hpp"
#include "runtime/failure.hpp"

namespace rt {

namespace {

// Outcome of the scanner: the status and the position it stopped at (see
// the header for what the position means for each status).
struct Scanned {
  ParseStatus status;
  std::size_t pos;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

// True when position i of s ends a value: the end of the record or a
// separator (blank, TAB, comma, slash).
bool ends_value(std::string_view s, std::size_t i) {
  return i == s.size() || is_blank(s[i]) || s[i] == ',' || s[i] == '/';
}

std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

// Skips the leading blanks and a repeat count. Returns `value` with the
// position where the value text starts, or the final status of a record that
// holds no value (blank, null value, slash, bad repeat count).
Scanned locate_value(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  if (i == s.size()) return {ParseStatus::blank, s.size()};
  if (s[i] == '/' || s[i] == ',') return {ParseStatus::unchanged, i};
  std::size_t j = skip_digits(s, i);
  if (j > i && j < s.size() && s[j] == '*') {
    if (s.substr(i, j - i).find_first_not_of('0') == std::string_view::npos) return {ParseStatus::illegal, i};
    std::size_t k = j + 1;
    if (ends_value(s, k)) return {ParseStatus::unchanged, k};  // "r*" alone: a null value
    return {ParseStatus::value, k};
  }
  return {ParseStatus::value, i};
}

Scanned scan_value(std::string_view s, std::size_t begin, Integer& v) {
  std::size_t i = begin;
  bool negative = false;
  if (i < s.size() && is_sign(s[i])) negative = s[i++] == '-';
  std::size_t end = skip_digits(s, i);
  if (end == i) return {ParseStatus::illegal, i};
  if (!ends_value(s, end)) return {ParseStatus::illegal, end};
  // The magnitude may reach 2^31 (for -2^31); anything beyond is no Integer.
  constexpr long long kLimit = 1LL << 31;
  long long magnitude = 0;
  for (std::size_t k = i; k < end; ++k) {
    magnitude = magnitude * 10 + (s[k] - '0');
    if (magnitude > kLimit) return {ParseStatus::illegal, begin};
  }
  long long value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<Integer>::max()) return {ParseStatus::illegal, begin};
  v = static_cast<Integer>(value);
  return {ParseStatus::value, end};
}

// The float nearest to the decimal text "[-]mantissa[e[-]exponent]".
Real convert_real(bool negative, std::string_view mantissa, bool exponent_negative, std::string_view exponent) {
  char small[96];
  std::string large;
  std::size_t length = 1 + mantissa.size() + 2 + exponent.size() + 1;
  char* buf = small;
  if (length > sizeof small) {
    large.resize(length);
    buf = large.data();
  }
  char* p = buf;
  if (negative) *p++ = '-';
  std::memcpy(p, mantissa.data(), mantissa.size());
  p += mantissa.size();
  if (!exponent.empty()) {
    *p++ = 'e';
    if (exponent_negative) *p++ = '-';
    std::memcpy(p, exponent.data(), exponent.size());
    p += exponent.size();
  }
  *p = '\0';
  Real value = 0;
  auto [ptr, ec] = std::from_chars(buf, p, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the float range: strtof gives the infinity of the overflow or
    // the zero of the underflow, signed.
    value = std::strtof(buf, nullptr);
  }
  return value;
}

Scanned scan_value(std::string_view s, std::size_t begin, Real& v) {
  std::size_t i = begin;
  bool negative = false;
  if (i < s.size() && is_sign(s[i])) negative = s[i++] == '-';

  // A word, up to the next separator, is an infinity when it begins with I
  // and a NaN when it begins with N, whatever follows ("Inf", "NA", "NaN(1)").
  if (i < s.size() && (s[i] == 'I' || s[i] == 'i' || s[i] == 'N' || s[i] == 'n')) {
    std::size_t end = i;
    while (!ends_value(s, end)) ++end;
    if (s[i] == 'I' || s[i] == 'i') {
      v = negative ? -std::numeric_limits<Real>::infinity() : std::numeric_limits<Real>::infinity();
    } else {
      v = std::numeric_limits<Real>::quiet_NaN();
    }
    return {ParseStatus::value, end};
  }

  // Digits with an optional point, at least one digit.
  std::size_t j = skip_digits(s, i);
  bool digits = j > i;
  if (j < s.size() && s[j] == '.') {
    std::size_t k = skip_digits(s, j + 1);
    digits = digits || k > j + 1;
    j = k;
  }
  if (!digits) return {ParseStatus::illegal, i};
  std::string_view mantissa = s.substr(i, j - i);

  // Exponent: E or D with an optional sign, or the sign alone.
  bool exponent_negative = false;
  std::string_view exponent;
  std::size_t end = j;
  if (j < s.size() && (s[j] == 'E' || s[j] == 'e' || s[j] == 'D' || s[j] == 'd' || is_sign(s[j]))) {
    std::size_t k = is_sign(s[j]) ? j : j + 1;
    if (k < s.size() && is_sign(s[k])) exponent_negative = s[k++] == '-';
    end = skip_digits(s, k);
    if (end == k) return {ParseStatus::illegal, k};
    exponent = s.substr(k, end - k);
  }
  if (!ends_value(s, end)) return {ParseStatus::illegal, end};
  v = convert_real(negative, mantissa, exponent_negative, exponent);
  return {ParseStatus::value, end};
}

// Parses a record free of CRs.
template <class T>
Scanned parse_clean(std::string_view s, T& v) {
  Scanned located = locate_value(s);
  if (located.status != ParseStatus::value) return located;
  return scan_value(s, located.pos, v);
}

// Parses a record that may hold CRs: they are dropped first, and the
// position is mapped back onto the record as given.
template <class T>
ParseStatus parse_record(std::string_view record, T& v, std::size_t* consumed) {
  if (record.find('\r') == std::string_view::npos) {
    Scanned r = parse_clean(record, v);
    if (consumed) *consumed = r.pos;
    return r.status;
  }
  std::string clean;
  clean.reserve(record.size());
  for (char c : record)
    if (c != '\r') clean += c;
  Scanned r = parse_clean(std::string_view(clean), v);
  if (consumed) {
    // Index in `record` of the character that stands at r.pos in `clean`.
    std::size_t seen = 0, i = 0;
    for (; i < record.size(); ++i) {
      if (record[i] == '\r') continue;
      if (seen == r.pos) break;
      ++seen;
    }
    *consumed = i;
  }
  return r.status;
}

std::string read_statement(Unit u) { return "READ(UNIT=" + unit_name(u) + ",..."; }

[[noreturn]] void illegal_value(Unit u) { throw Failure(kRunTimeErrorHeader, kIllegalCharacter, read_statement(u)); }

// The longest value text a read holds: one longer is the memory failure.
constexpr std::size_t kLongestValue = std::size_t(4) << 20;
// From this length on, and at every doubling, a value text is parsed as it
// stands: a syntax already broken cannot be mended by what follows.
constexpr std::size_t kFirstVerdict = std::size_t(64) << 10;

// Appends one character to the value text being gathered, within the
// memory available now and kLongestValue. At each verdict length the text
// is parsed as it stands: when its syntax breaks before its last character,
// no continuation can make it a value, and the read fails at once rather
// than wait for the end of a line that may never come.
template <class T>
void gather(Unit u, std::string& text, char c) {
  if (text.size() == text.capacity()) {
    if (text.size() >= kLongestValue) memory_failure();
    const std::size_t grown = std::min(std::max<std::size_t>(2 * text.capacity(), 64), kLongestValue);
    if (static_cast<long long>(grown) > detail::memory_room(static_cast<long long>(grown))) memory_failure();
    text.reserve(grown);
  }
  text += c;
  if (text.size() >= kFirstVerdict && (text.size() & (text.size() - 1)) == 0) {
    T scratch{};
    const Scanned r = parse_clean(std::string_view(text), scratch);
    if (r.status == ParseStatus::illegal && r.pos + 1 < text.size()) illegal_value(u);
  }
}

// Takes the next line of unit u, keeping only what its first value needs:
// the value text (its leading blanks and every CR dropped) and the separator
// that ended it ('\0' for the end of the line). The rest of the line is passed
// over without being kept. False at the end of the input: a last line
// without a line feed is not read.
template <class T>
bool next_value_text(Unit u, std::string& text, char& separator) {
  text.clear();
  separator = '\0';
  bool started = false, passing = false;
  for (;;) {
    const std::string_view bytes = detail::buffered(u);
    if (bytes.empty()) return false;
    if (passing) {
      const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
      if (!lf) {
        detail::consume(u, bytes.size());
        continue;
      }
      detail::consume(u, static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1);
      return true;
    }
    std::size_t i = 0;
    for (; i < bytes.size() && !passing; ++i) {
      const char c = bytes[i];
      if (c == '\n') {
        detail::consume(u, i + 1);
        return true;
      }
      if (c == '\r' || (!started && is_blank(c))) continue;
      started = true;
      if (is_blank(c) || c == ',' || c == '/') {
        separator = c;
        passing = true;
      } else {
        gather<T>(u, text, c);
      }
    }
    detail::consume(u, i);
  }
}

template <class T>
bool read_value(Unit u, T& v, bool end_exit) {
  // One buffer for every read: no allocation once it has grown to the
  // longest value.
  static std::string text;
  char separator = '\0';
  for (;;) {
    if (!next_value_text<T>(u, text, separator)) {
      if (end_exit) return false;
      throw Failure(kRunTimeErrorHeader, kPastEndOfFile, read_statement(u));
    }
    // The value text parses as the whole line would, nothing beyond its
    // separator deciding anything; a line whose first character is a comma
    // or a slash holds a null value.
    if (text.empty() && separator != '\0') text = separator;
    switch (parse_clean(std::string_view(text), v).status) {
      case ParseStatus::value:
      case ParseStatus::unchanged:
        return true;
      case ParseStatus::blank:
        break;
      case ParseStatus::illegal:
        illegal_value(u);
    }
  }
}

}  // namespace

ParseStatus parse_real(std::string_view record, Real& v, std::size_t* consumed) {
  return parse_record(record, v, consumed);
}

ParseStatus parse_integer(std::string_view record, Integer& v, std::size_t* consumed) {
  return parse_record(record, v, consumed);
}

bool read_real(Unit u, Real& v, bool end_exit) { return read_value(u, v, end_exit); }

bool read_integer(Unit u, Integer& v, bool end_exit) { return read_value(u, v, end_exit); }

namespace {
Integer count_limit = std::numeric_limits<Integer>::max();
}  // namespace

Integer count_values(Unit u) {
  Integer n = 0;
  Real scratch = 0;
  while (read_real(u, scratch, /*end_exit=*/true)) {
    if (n == count_limit) memory_failure();
    ++n;
  }
  return n;
}

namespace detail {
void limit_count(Integer largest) { count_limit = largest; }
}  // namespace detail

}  // namespace rt
