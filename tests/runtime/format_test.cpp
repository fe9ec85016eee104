// Fixed layouts: single fields (rounding, signs, asterisks), every layout the
// report and the model library write, malformed layouts, and a sweep of F and
// E fields against a reference built from exact rational arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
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


std::string sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The Integers first..last.
std::vector<Item> labels(int first, int last) {
  std::vector<Item> out;
  for (int i = first; i <= last; ++i) out.emplace_back(Integer(i));
  return out;
}

std::vector<Item> operator+(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// n copies of the Real v.
std::vector<Item> reals(int n, Real v) { return std::vector<Item>(static_cast<size_t>(n), Item(v)); }

// n model pairs "(", p, q, ")" with p = 0.., q = n-1..0.
std::vector<Item> pairs(int n) {
  std::vector<Item> out;
  for (int k = 0; k < n; ++k) out = out + rt::make_items("(", Integer(k), Integer(n - 1 - k), ")");
  return out;
}

std::string pairs_text(int first, int last, int n) {
  std::string out;
  for (int k = first; k <= last; ++k) {
    const int q = n - 1 - k;
    out += "   (" + sp(k < 10) + std::to_string(k) + "," + sp(q < 10) + std::to_string(q) + ")";
  }
  return out;
}

// ---------------------------------------------------------------------------
// Single fields.

struct FieldCase {
  int line;
  const char* layout;
  Item item;
  const char* text;
};

TEST(FixedField, RealsIntegersAndTexts) {
  const FieldCase cases[] = {
      // Half up on the exact binary value; 0 before the point only when there is room.
      {__LINE__, "(f5.2)", 0.125f, " 0.13"},
      {__LINE__, "(f4.2)", 0.125f, "0.13"},
      {__LINE__, "(f4.3)", 0.125f, ".125"},
      {__LINE__, "(f5.3)", -0.125f, "-.125"},
      {__LINE__, "(f6.3)", -0.125f, "-0.125"},
      {__LINE__, "(f7.3)", 0.0625f, "  0.063"},
      {__LINE__, "(f5.3)", 0.1235f, "0.123"},  // 0.12349999...: just below the tie
      {__LINE__, "(f5.2)", 0.135f, " 0.14"},   // 0.13500000536...: just above
      {__LINE__, "(f5.1)", 123.45f, "123.4"},  // 123.44999694...
      // Negative zero and negative values that round to zero.
      {__LINE__, "(f7.3)", -0.0f, "  0.000"},
      {__LINE__, "(f7.3)", -0.0004f, " -0.000"},
      {__LINE__, "(f7.3)", 0.0005f, "  0.001"},
      {__LINE__, "(f3.1)", -0.04f, "-.0"},
      // Overflow and its neighbour; rounding up into a wider field.
      {__LINE__, "(f7.3)", 1000.0f, "*******"},
      {__LINE__, "(f7.3)", 999.9994f, "999.999"},
      {__LINE__, "(f7.3)", 999.9995f, "*******"},  // 999.99951...: rounds to 1000.000
      {__LINE__, "(f7.3)", -99.9995f, "-99.999"},  // -99.99949...
      {__LINE__, "(f7.3)", -99.999504f, "*******"},
      {__LINE__, "(f6.3)", 9.9995f, "10.000"},
      {__LINE__, "(f6.3)", 9.9994f, " 9.999"},
      // At most 8 significant digits from the value, then zeros.
      {__LINE__, "(f12.3)", 123456.789f, "  123456.790"},
      {__LINE__, "(f12.1)", 123456789.0f, " 123456790.0"},  // the Real is 123456792
      {__LINE__, "(f12.1)", 16777217.0f, "  16777216.0"},
      {__LINE__, "(f14.1)", 1.0e10f, " 10000000000.0"},
      {__LINE__, "(f12.10)", 0.3333333f, "0.3333333100"},
      // Sign controls.
      {__LINE__, "(sp,f6.3)", 0.5f, "+0.500"},
      {__LINE__, "(sp,f6.3)", -0.0f, "+0.000"},
      {__LINE__, "(sp,f6.3)", 9.9995f, "******"},
      {__LINE__, "(sp,f7.3)", -0.0004f, " -0.000"},
      {__LINE__, "(sp,ss,f6.3)", 0.5f, " 0.500"},
      {__LINE__, "(sp,i3)", Integer(5), " +5"},
      {__LINE__, "(sp,i2)", Integer(10), "**"},
      // INF and NaN.
      {__LINE__, "(f7.3)", kNaN, "    NaN"},
      {__LINE__, "(f7.3)", -kNaN, "    NaN"},
      {__LINE__, "(sp,f7.3)", kNaN, "    NaN"},
      {__LINE__, "(f7.3)", kInf, "    INF"},
      {__LINE__, "(f7.3)", -kInf, "   -INF"},
      {__LINE__, "(sp,f7.3)", kInf, "   +INF"},
      {__LINE__, "(f3.1)", kInf, "INF"},
      {__LINE__, "(f3.1)", -kInf, "***"},
      {__LINE__, "(sp,f3.1)", kInf, "***"},
      {__LINE__, "(f2.0)", kNaN, "**"},
      {__LINE__, "(e9.2)", -kInf, "     -INF"},
      {__LINE__, "(e9.2)", kNaN, "      NaN"},
      // E fields.
      {__LINE__, "(e9.2)", 12.0f, " 0.12E+02"},
      {__LINE__, "(e9.2)", 0.125f, " 0.13E+00"},
      {__LINE__, "(e9.2)", 0.0f, " 0.00E+00"},
      {__LINE__, "(e9.2)", -0.0f, " 0.00E+00"},
      {__LINE__, "(e9.2)", -0.5f, "-0.50E+00"},
      {__LINE__, "(e8.2)", -0.5f, "-.50E+00"},
      {__LINE__, "(e7.2)", -0.5f, "*******"},
      {__LINE__, "(sp,e9.2)", 0.5f, "+0.50E+00"},
      {__LINE__, "(e9.2)", 9.995f, " 0.10E+02"},  // 9.99499988...: the 3rd digit is 9, not a tie
      {__LINE__, "(e9.3)", 9.995f, "0.999E+01"},
      {__LINE__, "(e9.2)", 9.9951f, " 0.10E+02"},  // rounds into the next decade
      {__LINE__, "(e9.2)", std::numeric_limits<Real>::denorm_min(), " 0.14E-44"},
      {__LINE__, "(e9.2)", 3.4028235e38f, " 0.34E+39"},
      {__LINE__, "(e16.10)", 0.3333333f, "0.3333333100E+00"},
      // I fields.
      {__LINE__, "(i2)", Integer(99), "99"},
      {__LINE__, "(i2)", Integer(100), "**"},
      {__LINE__, "(i2)", Integer(-9), "-9"},
      {__LINE__, "(i2)", Integer(-10), "**"},
      {__LINE__, "(i1)", Integer(0), "0"},
      {__LINE__, "(i11)", std::numeric_limits<Integer>::min(), "-2147483648"},
      {__LINE__, "(i10)", std::numeric_limits<Integer>::min(), "**********"},
      // A fields count characters, not bytes.
      {__LINE__, "(a5)", std::string("abc"), "  abc"},
      {__LINE__, "(a2)", std::string("abc"), "ab"},
      {__LINE__, "(a)", std::string("abc"), "abc"},
      {__LINE__, "(a3)", std::string("é"), "  é"},
      {__LINE__, "(a1)", std::string("éa"), "é"},
      // Grammar details: case, blanks, doubled quotes, counts before a slash.
      {__LINE__, "( 1X , I2 ) ", Integer(7), "  7"},
      {__LINE__, "('it''s',i2)", Integer(7), "it's 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rt::format_fixed(c.layout, {c.item}), std::vector<std::string>{c.text});
  }
}

TEST(FixedField, ComplexItemTakesTwoDescriptors) {
  EXPECT_EQ(rt::format_fixed("(2f6.2)", rt::make_items(Complex(1.5f, -0.25f))), std::vector<std::string>{"  1.50 -0.25"});
}

// ---------------------------------------------------------------------------
// The layouts of the report and of the model library.

// Interval rows.
constexpr const char* kInterval = "(1x,i2,15x,f7.3,15x,f7.3,15x,f7.3)";
// Matrix printout, autocovariances, autocorrelations, bound records.
constexpr const char* kMatrix = "(1x,40(f7.3,1x))";
constexpr const char* kAutocov = "(1x,48(e9.2,1x))";
constexpr const char* kAutocor = "(1x,48(f7.3,1x))";
constexpr const char* kBounds = "(1x,40(2x,f7.3,a1))";
// Corner headers and rows of the two corner methods.
constexpr const char* kHeaderArma = R"L(("  .p.|.q.",9(".",i1,"..."),16(i2,"...")/(5x,25i5)))L";
constexpr const char* kHeaderGarch = R"L((".max(p,q).|.p.",9(".",i1,"..."),16(i2,"...")/(5x,25i5)))L";
constexpr const char* kRowArma = R"L((2x,i2," | ",24f5.1/(5x,25f5.1)))L";
constexpr const char* kRowGarch = R"L((7x,i2," | ",24f5.1/(5x,25f5.1)))L";
// Model lists.
constexpr const char* kTitleArma = R"L((1x,/,1x,"ARMA(P,Q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL"))L";
constexpr const char* kTitleGarch = R"L((1x,/,1x,"GARCH(p,q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL"))L";
constexpr const char* kColumnsArma = R"L((3x,"PROBA",5x,"CRIT",12x,"MODELS FOUND  "))L";
constexpr const char* kColumnsGarch = R"L((3x,"PROBA",5x,"CRIT",12x,"MODELS FOUND"))L";
constexpr const char* kModels = R"L((1x,f9.6,f8.2,6(3x,a1,i2,",",i2,a1)/(8(3x,a1,i2,",",i2,a1))))L";
constexpr const char* kNoModel = R"L((1x,f9.6,f8.2,5x,"NO MODEL HAS BEEN FOUND"))L";
// Model entry and printout.
constexpr const char* kArmaSide = "(10x,a5,10(sp,f6.3,a4,a1,ss,i1,a1)) ";
constexpr const char* kGarchSide = "(10x,a5,sp,f6.3,10(sp,f6.3,a5,a1,ss,i1,a1)) ";
constexpr const char* kBetaSide = "(15x,10(sp,f6.3,a4,a1,ss,i1,a1))";
constexpr const char* kInfinite = "(1x,a5,a5,9(sp,f6.3,a4,a1,ss,i1,a1,1x),a4)";

// The items of one term "coefficient, text, "-", lag, ")"".
std::vector<Item> term(Real c, const char* text, int lag) { return rt::make_items(c, text, "-", Integer(lag), ")"); }

std::vector<Item> infinite_form(const char* lhs, const char* rhs, const char* text, const Real (&w)[9]) {
  std::vector<Item> out = rt::make_items(lhs, rhs);
  for (int i = 1; i <= 9; ++i) out = out + term(w[i - 1], text, i);
  return out + rt::make_items("+...");
}

struct LayoutCase {
  int line;
  const char* layout;
  std::vector<Item> items;
  std::vector<std::string> records;
};

TEST(FixedLayout, ReportAndModelLayouts) {
  const std::string labels_1_25 = ".1....2....3....4....5....6....7....8....9...10...11...12...13...14...15...16..."
                                  "17...18...19...20...21...22...23...24...25...";
  const std::string labels_26_50 = "   26   27   28   29   30   31   32   33   34   35   36   37   38   39   40"
                                   "   41   42   43   44   45   46   47   48   49   50";
  const Real psi[9] = {0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f, 0.0078125f, 0.00390625f, 0.001953125f};
  const Real pi[9] = {-0.5f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f};
  std::vector<Item> eleven_terms = rt::make_items(" X(t)");
  for (int i = 1; i <= 11; ++i) eleven_terms = eleven_terms + term(i == 10 ? 10.0f : i == 11 ? -9.9995f : 0.25f, " X(t", i);

  const LayoutCase cases[] = {
      // Interval rows: ties, overflow, two-column lags, INF and NaN, signs of zero.
      {__LINE__, kInterval, rt::make_items(Integer(1), -0.125f, 0.0625f, 0.5f),
       {"  1" + sp(15) + " -0.125" + sp(15) + "  0.063" + sp(15) + "  0.500"}},
      {__LINE__, kInterval, rt::make_items(Integer(100), -1000.0f, 999.9994f, -99.999504f),
       {" **" + sp(15) + "*******" + sp(15) + "999.999" + sp(15) + "*******"}},
      {__LINE__, kInterval, rt::make_items(Integer(12), kNaN, kInf, -kInf),
       {" 12" + sp(15) + "    NaN" + sp(15) + "    INF" + sp(15) + "   -INF"}},
      {__LINE__, kInterval, rt::make_items(Integer(2), -0.0004f, -0.0f, 0.0005f),
       {"  2" + sp(15) + " -0.000" + sp(15) + "  0.000" + sp(15) + "  0.001"}},

      // Matrix printout: the blank after the last value is never written.
      {__LINE__, kMatrix, {}, {""}},
      {__LINE__, kMatrix, rt::make_items(1.0f, -2.5f, 0.03125f), {"   1.000  -2.500   0.031"}},
      {__LINE__, kMatrix, rt::make_items(1000.0f, -100.0f, -99.9994f), {" ******* ******* -99.999"}},

      // Corner headers: one extra period up to K = 8, an empty line at K = 25,
      // further labels behind five blanks, reversion to (5x,25i5).
      {__LINE__, kHeaderArma, labels(1, 1), {"  .p.|.q..1...."}},
      {__LINE__, kHeaderArma, labels(1, 3), {"  .p.|.q..1....2....3...."}},
      {__LINE__, kHeaderArma, labels(1, 9), {"  .p.|.q..1....2....3....4....5....6....7....8....9..."}},
      {__LINE__, kHeaderArma, labels(1, 10), {"  .p.|.q..1....2....3....4....5....6....7....8....9...10..."}},
      {__LINE__, kHeaderArma, labels(1, 25), {"  .p.|.q." + labels_1_25, ""}},
      {__LINE__, kHeaderArma, labels(1, 27), {"  .p.|.q." + labels_1_25, "        26   27"}},
      {__LINE__, kHeaderArma, labels(1, 51), {"  .p.|.q." + labels_1_25, sp(5) + labels_26_50, "        51"}},
      {__LINE__, kHeaderArma, labels(1, 101) ,
       {"  .p.|.q." + labels_1_25, sp(5) + labels_26_50,
        sp(5) + "   51   52   53   54   55   56   57   58   59   60   61   62   63   64   65   66   67   68   69   70"
                "   71   72   73   74   75",
        sp(5) + "   76   77   78   79   80   81   82   83   84   85   86   87   88   89   90   91   92   93   94   95"
                "   96   97   98   99  100",
        "       101"}},
      {__LINE__, kHeaderGarch, labels(1, 3), {".max(p,q).|.p..1....2....3...."}},
      {__LINE__, kHeaderGarch, labels(1, 25), {".max(p,q).|.p." + labels_1_25, ""}},

      // Corner rows: 24 values on the first line (then an empty line when
      // there are exactly 24), 25 on each further line behind five blanks.
      {__LINE__, kRowArma, rt::make_items(Integer(1), 1.25f, -0.05f, 123.45f), {"   1 |   1.3 -0.1123.4"}},
      {__LINE__, kRowArma, rt::make_items(Integer(3), 999.95f, -99.95f), {"   3 | *****-99.9"}},
      {__LINE__, kRowArma, rt::make_items(Integer(100), kNaN), {"  ** |   NaN"}},
      {__LINE__, kRowArma, rt::make_items(Integer(1)) + reals(24, 0.0f), {"   1 | " + repeat("  0.0", 24), ""}},
      {__LINE__, kRowArma, rt::make_items(Integer(1)) + reals(26, -0.5f), {"   1 | " + repeat(" -0.5", 24), sp(5) + repeat(" -0.5", 2)}},
      {__LINE__, kRowArma, rt::make_items(Integer(1)) + reals(49, 0.5f), {"   1 | " + repeat("  0.5", 24), sp(5) + repeat("  0.5", 25)}},
      {__LINE__, kRowArma, rt::make_items(Integer(1)) + reals(50, 0.5f),
       {"   1 | " + repeat("  0.5", 24), sp(5) + repeat("  0.5", 25), sp(5) + "  0.5"}},
      {__LINE__, kRowGarch, rt::make_items(Integer(1), 0.5f), {"        1 |   0.5"}},
      {__LINE__, kRowGarch, rt::make_items(Integer(2)) + reals(24, 0.5f), {"        2 | " + repeat("  0.5", 24), ""}},

      // Model lists: titles, column headers, six pairs on the first line and
      // eight on each further one; exactly six are followed by an empty line.
      {__LINE__, kTitleArma, {}, {"", " ARMA(P,Q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL"}},
      {__LINE__, kTitleGarch, {}, {"", " GARCH(p,q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL"}},
      {__LINE__, kColumnsArma, {}, {"   PROBA     CRIT            MODELS FOUND  "}},
      {__LINE__, kColumnsGarch, {}, {"   PROBA     CRIT            MODELS FOUND"}},
      {__LINE__, kModels, rt::make_items(0.2f, 1.28156f) + pairs(1), {"  0.200000    1.28   ( 0, 0)"}},
      {__LINE__, kModels, rt::make_items(0.1f, 1.64485f) + pairs(6), {"  0.100000    1.64" + pairs_text(0, 5, 6), ""}},
      {__LINE__, kModels, rt::make_items(0.05f, 1.95996f) + pairs(7),
       {"  0.050000    1.96" + pairs_text(0, 5, 7), pairs_text(6, 6, 7)}},
      {__LINE__, kModels, rt::make_items(0.02f, 2.32635f) + pairs(14),
       {"  0.020000    2.33" + pairs_text(0, 5, 14), pairs_text(6, 13, 14)}},
      {__LINE__, kModels, rt::make_items(0.01f, 2.57583f) + pairs(15),
       {"  0.010000    2.58" + pairs_text(0, 5, 15), pairs_text(6, 13, 15), pairs_text(14, 14, 15)}},
      {__LINE__, kModels, rt::make_items(0.00001f, 4.26489f, "(", Integer(100), Integer(0), ")"),
       {"  0.000010    4.26   (**, 0)"}},
      {__LINE__, kNoModel, rt::make_items(0.005f, 2.80703f), {"  0.005000    2.81     NO MODEL HAS BEEN FOUND"}},
      {__LINE__, kNoModel, rt::make_items(0.0001f, 3.71902f), {"  0.000100    3.72     NO MODEL HAS BEEN FOUND"}},

      // Model entry: every coefficient with its sign; an index of 10 or more
      // and a coefficient too wide show asterisks; the eleventh term goes on a
      // new line at the repeated group, without the leading blanks.
      {__LINE__, kArmaSide, rt::make_items(" X(t)") + term(-0.5f, " X(t", 1), {"           X(t)-0.500 X(t-1)"}},
      {__LINE__, kArmaSide, rt::make_items(" X(t)"), {"           X(t)"}},
      {__LINE__, kArmaSide, rt::make_items("=Z(t)") + term(0.25f, " Z(t", 1) + term(-0.0f, " Z(t", 2),
       {"          =Z(t)+0.250 Z(t-1)+0.000 Z(t-2)"}},
      {__LINE__, kArmaSide, eleven_terms,
       {"           X(t)+0.250 X(t-1)+0.250 X(t-2)+0.250 X(t-3)+0.250 X(t-4)+0.250 X(t-5)+0.250 X(t-6)"
        "+0.250 X(t-7)+0.250 X(t-8)+0.250 X(t-9)****** X(t-*)",
        "****** X(t-*)"}},
      {__LINE__, kGarchSide, rt::make_items("h(t)=", 0.1f) + term(0.2f, "Z^2(t", 1), {"          h(t)=+0.100+0.200Z^2(t-1)"}},
      {__LINE__, kBetaSide, {}, {""}},
      {__LINE__, kBetaSide, term(0.5f, " h(t", 1) + term(0.125f, " h(t", 2),
       {"               +0.500 h(t-1)+0.125 h(t-2)"}},

      // Printout of the infinite forms (the worked example with a = (0.5)):
      // the blank of 1x, then the item " X(t)" with its own blank.
      {__LINE__, kInfinite, infinite_form(" X(t)", "=Z(t)", " Z(t", psi),
       {"  X(t)=Z(t)+0.500 Z(t-1) +0.250 Z(t-2) +0.125 Z(t-3) +0.063 Z(t-4) +0.031 Z(t-5) +0.016 Z(t-6) "
        "+0.008 Z(t-7) +0.004 Z(t-8) +0.002 Z(t-9) +..."}},
      {__LINE__, kInfinite, infinite_form(" Z(t)", "=X(t)", " X(t", pi),
       {"  Z(t)=X(t)-0.500 X(t-1) +0.000 X(t-2) +0.000 X(t-3) +0.000 X(t-4) +0.000 X(t-5) +0.000 X(t-6) "
        "+0.000 X(t-7) +0.000 X(t-8) +0.000 X(t-9) +..."}},

      // Autocovariances, autocorrelations and bound records.
      {__LINE__, kAutocov, rt::make_items(1.3333334f, 0.125f, 12.0f, 0.0f, -0.5f, std::numeric_limits<Real>::denorm_min()),
       {"  0.13E+01  0.13E+00  0.12E+02  0.00E+00 -0.50E+00  0.14E-44"}},
      {__LINE__, kAutocov, reals(48, 1.0f) + rt::make_items(-2.0f), {" " + repeat(" 0.10E+01 ", 47) + " 0.10E+01", "-0.20E+01"}},
      {__LINE__, kAutocor, rt::make_items(0.5f, kNaN, -0.0625f), {"   0.500     NaN  -0.063"}},
      {__LINE__, kAutocor, reals(49, 0.5f), {" " + repeat("  0.500 ", 47) + "  0.500", "  0.500"}},
      {__LINE__, kBounds, rt::make_items(-0.125f, ",", 0.25f, ","), {"    -0.125,    0.250,"}},
      {__LINE__, kBounds, [] {
         std::vector<Item> v;
         for (int i = 0; i < 41; ++i) v = v + rt::make_items(i == 40 ? -1.0f : 1.0f, ",");
         return v;
       }(),
       {" " + repeat("    1.000,", 40), "   -1.000,"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rt::format_fixed(c.layout, c.items), c.records);
  }
}

// A 2 x 41 matrix printed row by row: each row continues on a second line at
// the repeated group, so the 41st value has no leading blank.
TEST(FixedLayout, MatrixOfFortyOneColumnsTakesFourLines) {
  test::CapturedUnits units;
  for (int i = 1; i <= 2; ++i) {
    std::vector<Item> row;
    for (int j = 1; j <= 41; ++j) row.emplace_back(Real(double(i) + j / 1000.0));
    rt::write_fixed(rt::Unit::results, kMatrix, row);
  }
  std::string row1 = " ", row2 = " ";
  for (int j = 1; j <= 40; ++j) {
    const std::string jj = (j < 10 ? "00" : "0") + std::to_string(j);
    row1 += "  1." + jj + (j < 40 ? " " : "");
    row2 += "  2." + jj + (j < 40 ? " " : "");
  }
  EXPECT_EQ(units.results(), test::records({row1, "  1.041", row2, "  2.041"}));
}

TEST(FixedLayout, SignModeLastsForTheStatementOnly) {
  EXPECT_EQ(rt::format_fixed("(sp,f5.1)", rt::make_items(1.0f)), std::vector<std::string>{" +1.0"});
  EXPECT_EQ(rt::format_fixed("(f5.1)", rt::make_items(1.0f)), std::vector<std::string>{"  1.0"});
  // Reversion keeps the mode: the group itself holds no sign control.
  EXPECT_EQ(rt::format_fixed("(sp,(f5.1))", rt::make_items(1.0f, 2.0f)), (std::vector<std::string>{" +1.0", " +2.0"}));
}

TEST(FixedLayout, EndingRules) {
  // Texts, skips and slashes after the last item are carried out up to the
  // next descriptor that takes an item.
  EXPECT_EQ(rt::format_fixed(R"L((i2,"a",2x,"b",/,i2,"c"))L", rt::make_items(Integer(1))),
            (std::vector<std::string>{" 1a  b", ""}));
  EXPECT_EQ(rt::format_fixed("(i2,2/)", rt::make_items(Integer(1))), (std::vector<std::string>{" 1", "", ""}));
  // A layout without any data descriptor writes its texts once.
  EXPECT_EQ(rt::format_fixed("(2x,'ab',3x)", {}), std::vector<std::string>{"  ab"});
  // Without a top-level group the layout resumes at its start.
  EXPECT_EQ(rt::format_fixed("(1x,i2)", labels(1, 3)), (std::vector<std::string>{"  1", "  2", "  3"}));
}

TEST(FixedLayout, ProgrammingErrorsThrow) {
  for (const char* layout : {"f7.3", "(f7.3", "(f7)", "(q5)", "(0x)", "(i2 i3)", "(i2,,i3)", "('abc)", "(e9.0)",
                             "(f7.3))", "(0(i2))", "(i0)"}) {
    SCOPED_TRACE(layout);
    EXPECT_THROW(rt::format_fixed(layout, {}), std::invalid_argument);
  }
  EXPECT_THROW(rt::format_fixed("(i2)", rt::make_items(0.5f)), std::invalid_argument);
  EXPECT_THROW(rt::format_fixed("(f7.3)", rt::make_items(Integer(1))), std::invalid_argument);
  EXPECT_THROW(rt::format_fixed("(a)", rt::make_items(Integer(1))), std::invalid_argument);
  EXPECT_THROW(rt::format_fixed("(1x)", rt::make_items(Integer(1))), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Sweep: Fw.d and Ew.d of many Reals against a reference from exact rational
// arithmetic on the binary value (m x 2^e as a ratio of 128-bit integers),
// which shares nothing with the formatter's printf-based digits.

using test::pow10;
using test::scaled;
using test::U128;

std::string padded_digits(U128 q, int count) {
  std::string s;
  for (int i = 0; i < count || q != 0; ++i, q /= 10) s.insert(s.begin(), static_cast<char>('0' + int(q % 10)));
  return s;
}

std::string fit(std::string sign, std::string body, bool optional_zero, int w) {
  std::string text = sign + body;
  if (optional_zero && int(text.size()) < w) text = sign + "0" + body;
  if (int(text.size()) > w) return std::string(size_t(w), '*');
  return std::string(size_t(w) - text.size(), ' ') + text;
}

std::string reference_f(Real v, int w, int d) {
  const U128 q = v == 0 ? 0 : scaled(v, d);
  const U128 unit = pow10(d);
  const std::string whole = q / unit == 0 ? "" : padded_digits(q / unit, 1);
  return fit(v < 0 ? "-" : "", whole + "." + padded_digits(q % unit, d), whole.empty(), w);
}

std::string reference_e(Real v, int w, int d) {
  int p = 0;  // 10^(p-1) <= |v| < 10^p
  U128 q = 0;
  if (v != 0) {
    p = static_cast<int>(std::floor(std::log10(std::fabs(double(v))))) + 1;
    if (scaled(v, 1 - p, false) >= 10) ++p;
    if (scaled(v, 1 - p, false) == 0) --p;
    q = scaled(v, d - p);
    if (q == pow10(d)) q = pow10(d - 1), ++p;
  }
  const std::string exponent = std::string(p < 0 ? "-" : "+") + padded_digits(U128(std::abs(p)), 2);
  return fit(v < 0 ? "-" : "", "." + padded_digits(q, d) + "E" + exponent, true, w);
}

TEST(FixedField, SweepAgainstExactReference) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> decimals(1, 6), extra(0, 9), integer(1, (1 << 24) - 1), shift(0, 30);
  std::uniform_real_distribution<double> decade(-20.0, 20.0);
  int checked = 0, mismatches = 0;
  for (int k = 0; k < 200000; ++k) {
    // Alternate spread-out values with dyadic ones, whose short expansions
    // give exact ties.
    Real v = k % 2 ? static_cast<Real>(std::pow(10.0, decade(gen))) : std::ldexp(Real(integer(gen)), -shift(gen));
    if (k % 3 == 0) v = -v;
    if (std::fabs(v) < 1e-20f || std::fabs(v) > 1e20f) continue;
    const int d = decimals(gen);
    const int w = d + 1 + extra(gen);
    std::string got, want;
    if (k % 4 < 2) {
      // F fields agree where the field shows at most 8 significant digits.
      if (std::fabs(v) >= std::pow(10.0f, float(8 - d))) continue;
      got = rt::format_fixed("(f" + std::to_string(w) + "." + std::to_string(d) + ")", {v})[0];
      want = reference_f(v, w, d);
    } else {
      got = rt::format_fixed("(e" + std::to_string(w + 5) + "." + std::to_string(d) + ")", {v})[0];
      want = reference_e(v, w + 5, d);
    }
    ++checked;
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << v << " w=" << w << " d=" << d << ": got \"" << got << "\", reference \""
                    << want << "\"";
    }
  }
  EXPECT_GT(checked, 100000);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
