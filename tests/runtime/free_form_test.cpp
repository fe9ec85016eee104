// Free-form records: the text of Reals, Integers and Complex items and how a
// line puts texts and numbers together.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/exact_decimal.hpp"
#include "support/support.hpp"

namespace {

using rt::Complex;
using rt::Integer;
using rt::Item;
using rt::Real;

constexpr Real kInf = std::numeric_limits<Real>::infinity();
const Real kNaN = std::numeric_limits<Real>::quiet_NaN();


struct RealCase {
  int line;
  Real value;
  const char* record;  // the whole record: leading blank, blanks before the number, the number
};

TEST(FreeForm, Reals) {
  const RealCase cases[] = {
      {__LINE__, 0.0f, "   0.000000"},
      {__LINE__, -0.0f, "   0.000000"},
      {__LINE__, 1.0f, "   1.00000"},
      {__LINE__, -2.5f, "  -2.50000"},
      {__LINE__, 0.1f, "   0.100000"},
      {__LINE__, 0.09999999f, "   9.999999E-02"},  // below 0.1 after rounding to 7 digits
      {__LINE__, 0.0999999f, "   9.999990E-02"},
      {__LINE__, 0.99999994f, "   1.00000"},  // 6 digits round up into the next decade
      {__LINE__, 9.999999f, "   10.0000"},
      {__LINE__, 99999.99f, "   100000."},
      {__LINE__, 123456.0f, "   123456."},
      {__LINE__, 123456.5f, "   123457."},  // exact ties round away from zero
      {__LINE__, -123456.5f, "  -123457."},
      {__LINE__, 12345665.0f, "   1.234567E+07"},
      {__LINE__, 999999.4f, "   999999."},
      {__LINE__, 999999.5f, "   9.999995E+05"},  // 6 digits would reach 10^6
      {__LINE__, 999999.94f, "   9.999999E+05"},  // the largest Real below 10^6
      {__LINE__, 1.0e6f, "   1.000000E+06"},
      {__LINE__, -1.0e6f, "  -1.000000E+06"},
      {__LINE__, 1.5e-3f, "   1.500000E-03"},
      {__LINE__, 0.0625f, "   6.250000E-02"},
      {__LINE__, 0.3333333f, "   0.333333"},
      {__LINE__, 2.0000005f, "   2.00000"},  // 2.00000047...: the 7th digit does not carry
      {__LINE__, 1.0000005f, "   1.00000"},  // 1.00000048...
      {__LINE__, 1.25e-5f, "   1.250000E-05"},
      {__LINE__, 3.4028235e38f, "   3.402823E+38"},
      {__LINE__, std::numeric_limits<Real>::denorm_min(), "   1.401298E-45"},
      {__LINE__, kInf, "   INF"},
      {__LINE__, -kInf, "  -INF"},
      {__LINE__, kNaN, "   NaN"},
      {__LINE__, -kNaN, "   NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rt::format_free(rt::make_items(c.value)), c.record);
  }
}

// The free-form Real rule against a reference built from exact rational
// arithmetic: round |v| half up to 7 digits to choose the form, then to 6
// digits for the fixed form.
using test::pow10;
using test::scaled;
using test::U128;

std::string digits_of(U128 q) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(q % 10)));
    q /= 10;
  } while (q != 0);
  return s;
}

std::string reference_free_real(Real v) {
  int p = static_cast<int>(std::floor(std::log10(std::fabs(double(v))))) + 1;  // 10^(p-1) <= |v| < 10^p
  if (scaled(v, 1 - p, false) >= 10) ++p;  // correct a log10 that fell short
  if (scaled(v, 1 - p, false) == 0) --p;
  U128 q7 = scaled(v, 7 - p);
  int p7 = p;
  if (q7 == pow10(7)) q7 = pow10(6), ++p7;
  const std::string sign = v < 0 ? "-" : "";
  if (p7 >= 0 && p7 <= 6) {
    U128 q6 = scaled(v, 6 - p);
    int p6 = p;
    if (q6 == pow10(6)) q6 = pow10(5), ++p6;
    if (p6 <= 6) {
      const std::string d = digits_of(q6);
      if (p6 <= 0) return sign + "0." + d;
      return sign + d.substr(0, size_t(p6)) + "." + d.substr(size_t(p6));
    }
  }
  const std::string d = digits_of(q7);
  const int x = p7 - 1;
  return sign + d.substr(0, 1) + "." + d.substr(1) + (x < 0 ? "E-" : "E+") + char('0' + std::abs(x) / 10) +
         char('0' + std::abs(x) % 10);
}

TEST(FreeForm, RealSweepAgainstExactReference) {
  std::mt19937 gen(20240517);
  std::uniform_real_distribution<double> exponent(-20.0, 20.0);
  std::uniform_int_distribution<int> mantissa(1, 99999999), scale(0, 12), integer(1, (1 << 24) - 1), shift(0, 6);
  int mismatches = 0;
  for (int k = 0; k < 100000; ++k) {
    Real v;
    if (k % 4 == 0) {
      v = static_cast<Real>(std::pow(10.0, exponent(gen)));  // spread over the decades
    } else if (k % 4 == 1) {
      v = std::ldexp(static_cast<Real>(integer(gen)), -shift(gen));  // exact ties at 6 or 7 digits
    } else {
      v = static_cast<Real>(mantissa(gen) * std::pow(10.0, 1 - scale(gen)));  // short decimals and ties
    }
    if (k % 3 == 0) v = -v;
    if (v == 0 || std::fabs(v) < 1e-20f || std::fabs(v) > 1e20f) continue;
    const std::string got = rt::free_real(v);
    const std::string want = reference_free_real(v);
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << "free_real(" << std::hexfloat << v << ") = " << got << ", reference " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

struct LineCase {
  int line;
  std::vector<Item> items;
  const char* record;
};

TEST(FreeForm, MixedLines) {
  const LineCase cases[] = {
      {__LINE__, {}, " "},
      {__LINE__, rt::make_items("nombre de données :", Integer(100)), " nombre de données :  100"},
      {__LINE__, rt::make_items("lagmax,lagsuf1,lagsuf2=", Integer(300), Integer(12), Integer(-1)),
       " lagmax,lagsuf1,lagsuf2=  300  12 -1"},
      {__LINE__, rt::make_items(Integer(0)), "   0"},
      {__LINE__, rt::make_items(std::numeric_limits<Integer>::min()), "  -2147483648"},
      // A text after a number gets one blank; texts side by side get none.
      {__LINE__, rt::make_items("alpha(", Integer(2), ") doit etre >= 0"), " alpha(  2 ) doit etre >= 0"},
      {__LINE__, rt::make_items("methode ? ", "(2=bartlett) "), " methode ? (2=bartlett) "},
      {__LINE__, rt::make_items("pb dans autocorarma: gamma(0)=", -0.5f), " pb dans autocorarma: gamma(0)= -0.500000"},
      {__LINE__, rt::make_items(1.5f, -kInf, kNaN), "   1.50000 -INF  NaN"},
      // A Complex is a blank and (re,im), each part a free-form Real.
      {__LINE__, rt::make_items("racines du polynome AR:", Complex(2.0f, 0.0f)), " racines du polynome AR: (2.00000,0.000000)"},
      {__LINE__, rt::make_items("racines:", Complex(-0.5f, 1.5f), Complex(1.0e7f, -0.0f)),
       " racines: (-0.500000,1.50000) (1.000000E+07,0.000000)"},
      {__LINE__, rt::make_items(Complex(kInf, -kNaN), "fin"), "  (INF,NaN) fin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rt::format_free(c.items), c.record);
  }
}

TEST(FreeForm, UnitsReceiveLatin1Records) {
  test::CapturedUnits units;
  rt::write_free(rt::Unit::results, "nombre de données :", Integer(100));
  rt::write_free(rt::Unit::results);
  rt::write_free(rt::Unit::console, "moyenne :", 0.25f);
  EXPECT_EQ(units.results(), std::string(" nombre de donn\xE9" "es :  100\r\n \r\n"));
  EXPECT_EQ(units.console(), " moyenne :  0.250000\r\n");
}

}  // namespace
