#include "runtime/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/format.hpp"

namespace rt::detail {

namespace {

// The decimal expansion of a finite non-zero magnitude, read from printf's
// %.*e of the float widened to double (exact: glibc converts binary to decimal
// without error). Forty digits after the first settle every rounding decision
// except when the digits after the deciding one print as zeros: printf may
// then have carried into them from further down, and the exact expansion (a
// float never has more than 112 significant digits) is taken instead.
class Expansion {
 public:
  explicit Expansion(Real v) : value_(std::fabs(static_cast<double>(v))) { expand(kShortPrecision); }

  int exponent() {
    if (tail_is_zero(1)) expand(kExactPrecision);
    return exponent_;
  }

  RoundedDecimal round(int significant) {
    if (significant > RoundedDecimal::kMaxDigits) significant = RoundedDecimal::kMaxDigits;
    RoundedDecimal r;
    if (significant < 0) return r;
    if (tail_is_zero(significant + 1)) expand(kExactPrecision);
    r.exponent = exponent_;
    if (significant == 0) {
      if (digits_[0] >= '5') {
        r.digits[0] = '1';
        r.count = 1;
        r.exponent = exponent_ + 1;
      }
      return r;
    }
    std::memcpy(r.digits, digits_, static_cast<size_t>(significant));
    r.count = significant;
    if (digits_[significant] >= '5') {
      int i = significant - 1;
      while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
      if (i >= 0) {
        ++r.digits[i];
      } else {
        r.digits[0] = '1';
        ++r.exponent;
      }
    }
    return r;
  }

 private:
  static constexpr int kShortPrecision = 40;
  static constexpr int kExactPrecision = 120;

  void expand(int precision) {
    char buf[kExactPrecision + 16];
    std::snprintf(buf, sizeof buf, "%.*e", precision, value_);
    digits_[0] = buf[0];
    std::memcpy(digits_ + 1, buf + 2, static_cast<size_t>(precision));
    count_ = precision + 1;
    exponent_ = std::atoi(buf + precision + 3) + 1;
    exact_ = precision == kExactPrecision;
  }

  // True when the digits from index `from` (0-based) on print as zeros and
  // the expansion is not yet the exact one.
  bool tail_is_zero(int from) const {
    if (exact_) return false;
    for (int i = from; i < count_; ++i) {
      if (digits_[i] != '0') return false;
    }
    return true;
  }

  double value_;
  char digits_[kExactPrecision + 1];
  int count_ = 0;
  int exponent_ = 0;
  bool exact_ = false;
};

std::string right_justified(std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  std::string out(static_cast<size_t>(width) - text.size(), ' ');
  out += text;
  return out;
}

// INF and NaN in an F or E field; "" for a finite value.
std::string special_field(Real v, int width, bool plus) {
  if (std::isnan(v)) return right_justified("NaN", width);
  if (std::isinf(v)) return right_justified(v < 0 ? "-INF" : (plus ? "+INF" : "INF"), width);
  return {};
}

// The sign of a number's text: a negative zero has none, a negative value
// that rounds to zero keeps its "-".
const char* sign_text(Real v, bool plus) {
  if (v < 0) return "-";
  return plus ? "+" : "";
}

// Assembles sign, optional leading 0 and body into a field of `width`
// columns: the 0 goes in only when it fits.
std::string assemble(const char* sign, bool optional_zero, const std::string& body, int width) {
  const int length = static_cast<int>(std::strlen(sign) + body.size());
  if (length > width) return std::string(static_cast<size_t>(width), '*');
  const bool zero = optional_zero && length + 1 <= width;
  std::string out(static_cast<size_t>(width - length - (zero ? 1 : 0)), ' ');
  out += sign;
  if (zero) out += '0';
  out += body;
  return out;
}

}  // namespace

int decimal_exponent(Real v) { return Expansion(v).exponent(); }

RoundedDecimal round_significant(Real v, int significant) { return Expansion(v).round(significant); }

std::string integer_field(Integer v, int width, bool plus) {
  const long long value = v;
  std::string text = std::to_string(value < 0 ? -value : value);
  if (value < 0) {
    text.insert(0, 1, '-');
  } else if (plus) {
    text.insert(0, 1, '+');
  }
  return right_justified(text, width);
}

std::string fixed_field(Real v, int width, int decimals, bool plus) {
  if (!std::isfinite(v)) return special_field(v, width, plus);
  RoundedDecimal r;
  if (v != 0) {
    Expansion x(v);
    r = x.round(x.exponent() + decimals);
  }
  const int integer_digits = r.count > 0 && r.exponent > 0 ? r.exponent : 0;
  std::string body;
  body.reserve(static_cast<size_t>(integer_digits + decimals + 1));
  for (int i = 1; i <= integer_digits; ++i) body += r.digit(i);
  body += '.';
  for (int j = 1; j <= decimals; ++j) body += r.count > 0 ? r.digit(r.exponent + j) : '0';
  return assemble(sign_text(v, plus), integer_digits == 0, body, width);
}

std::string exponential_field(Real v, int width, int decimals, bool plus) {
  if (!std::isfinite(v)) return special_field(v, width, plus);
  RoundedDecimal r;
  if (v != 0) r = Expansion(v).round(decimals);
  const int exponent = r.count > 0 ? r.exponent : 0;
  std::string body;
  body.reserve(static_cast<size_t>(decimals + 5));
  body += '.';
  for (int j = 1; j <= decimals; ++j) body += r.digit(j);
  body += 'E';
  body += exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  body += static_cast<char>('0' + magnitude / 10 % 10);
  body += static_cast<char>('0' + magnitude % 10);
  return assemble(sign_text(v, plus), true, body, width);
}

}  // namespace rt::detail

namespace rt {

std::string free_real(Real v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0.000000";
  std::string out = v < 0 ? "-" : "";
  detail::Expansion x(v);
  const detail::RoundedDecimal r7 = x.round(7);
  // Fixed notation for magnitudes in [0.1, 10^6) after rounding to 7 digits,
  // unless 6 digits reach 10^6 (999999.5 and above): those take the E form.
  if (r7.exponent >= 0 && r7.exponent <= 6) {
    const detail::RoundedDecimal r6 = x.round(6);
    if (r6.exponent <= 6) {
      if (r6.exponent == 0) out += '0';
      for (int i = 1; i <= r6.exponent; ++i) out += r6.digit(i);
      out += '.';
      for (int i = r6.exponent + 1; i <= 6; ++i) out += r6.digit(i);
      return out;
    }
  }
  out += r7.digit(1);
  out += '.';
  for (int i = 2; i <= 7; ++i) out += r7.digit(i);
  const int exponent = r7.exponent - 1;
  out += exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(exponent);
  out += static_cast<char>('0' + magnitude / 10);
  out += static_cast<char>('0' + magnitude % 10);
  return out;
}

}  // namespace rt
