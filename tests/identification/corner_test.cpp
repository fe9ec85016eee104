#include "identification/corner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/support.hpp"

namespace {

using rt::Integer;
using rt::Real;

using Corners = std::vector<std::pair<Integer, Integer>>;

constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();
constexpr Real kInf = std::numeric_limits<Real>::infinity();

std::vector<std::string> split_records(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "unterminated record";
  return lines;
}

// A studentised table t (K x K+1, columns from 0) with f(i,j) on the
// triangle and NaN, which no writer may print, everywhere else.
rt::Matrix<Real> studentised(Integer K, const std::function<Real(Integer, Integer)>& f) {
  rt::Matrix<Real> t(K, K + 1, 1, 0);
  for (Integer i = 1; i <= K; ++i)
    for (Integer j = 1; j <= K - i + 1; ++j) t(i, j) = f(i, j);
  return t;
}

// ---------------------------------------------------------------- search

struct Cell {
  Integer i, j;
  Real value;
};

struct SearchCase {
  int line;
  bool garch;
  Integer K;
  std::vector<Cell> cells;  // on a zero search matrix
  Corners corners;
};

TEST(Ordrescoin, CornersOfHandBuiltSearchMatrices) {
  const Real crit = 1.95996f;
  const Real just_above = std::nextafter(crit, kInf);
  const SearchCase cases[] = {
      // Nothing significant: p = 0 runs from K-1 down to 0.
      {__LINE__, false, 4, {}, {{0, 0}}},
      // |t(1,K)| significant: p = 0 gives nothing, p = 1 starts at K-2 and
      // stops at t(2,2); p = 2 appends (2,1) and then lowers it to (2,0).
      {__LINE__, false, 4, {{1, 4, 3}, {2, 2, -3}}, {{1, 2}, {2, 0}}},
      {__LINE__, false, 5, {{1, 2, 3}}, {{0, 2}, {1, 0}}},
      // A maximum equal to the bound is insignificant, the next Real is not.
      {__LINE__, false, 2, {{1, 1, crit}}, {{0, 0}}},
      {__LINE__, false, 2, {{1, 1, just_above}}, {{0, 1}, {1, 0}}},
      // A NaN alone is insignificant, and is passed over beside a significant
      // value that comes after it in the block.
      {__LINE__, false, 3, {{1, 3, kNaN}}, {{0, 0}}},
      {__LINE__, false, 3, {{1, 1, kNaN}, {2, 1, 5}}, {{0, 1}, {2, 0}}},
      // An infinity is significant.
      {__LINE__, false, 2, {{2, 1, -kInf}}, {{0, 1}}},
      {__LINE__, false, 1, {{1, 1, 1}}, {{0, 0}}},
      {__LINE__, false, 1, {{1, 1, -3}}, {}},
      // GARCH: no corner for K = 1; for K = 2 the block of (1,1) lies outside
      // the triangle, (1,0) follows when t(2,1) is insignificant.
      {__LINE__, true, 1, {{1, 1, 0}}, {}},
      {__LINE__, true, 2, {{2, 1, 1}}, {{1, 0}}},
      {__LINE__, true, 2, {{2, 1, -3}}, {{1, 1}}},
      {__LINE__, true, 4, {}, {{1, 0}}},
      // Row 1 never enters a block.
      {__LINE__, true, 3, {{1, 1, 9}, {1, 2, 9}, {1, 3, 9}}, {{1, 0}}},
      // P = 1 significant; P = 2 starts at Q = P, stops at t(3,1); P = 3 from qbound-1.
      {__LINE__, true, 4, {{2, 2, 3}, {3, 1, 3}}, {{2, 1}, {3, 0}}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Matrix<Real> S(c.K, c.K);
    S.fill(0.0f);
    for (const Cell& cell : c.cells) S(cell.i, cell.j) = cell.value;
    rt::Vector<Integer> P(c.K), Q(c.K);
    P.fill(-1);
    Q.fill(-1);
    Integer count = -1;
    (c.garch ? ident::ordrescoin2 : ident::ordrescoin)(S, crit, P, Q, count);
    ASSERT_GE(count, 0);
    Corners found;
    for (Integer k = 1; k <= count; ++k) found.emplace_back(P(k), Q(k));
    EXPECT_EQ(found, c.corners);
  }
}

// ---------------------------------------------------------------- tables

TEST(Ecrcoin, SmallTablesBothHeadings) {
  const Real values[4][4] = {{0}, {0, 1.5f, -2.0f, 12.5f}, {0, -0.5f, 100.0f}, {0, 1000.0f}};
  rt::Matrix<Real> t = studentised(3, [&](Integer i, Integer j) { return values[i][j]; });
  test::CapturedUnits units;
  ident::ecrcoin(t);
  EXPECT_EQ(units.results(), test::records({
                                 "  .p.|.q..1....2....3....",
                                 "   1 |   1.5 -2.0 12.5",
                                 "   2 |  -0.5100.0",
                                 "   3 | *****",
                             }));
  units.clear();
  ident::ecrcoin2(t);
  EXPECT_EQ(units.results(), test::records({
                                 ".max(p,q).|.p..1....2....3....",
                                 "        1 |   1.5 -2.0 12.5",
                                 "        2 |  -0.5100.0",
                                 "        3 | *****",
                             }));
}

TEST(Ecrcoin, HeaderEndsWithAnExtraPeriodUpToEightLags) {
  const struct {
    int line;
    Integer K;
    std::string header;
  } cases[] = {
      {__LINE__, 8, "  .p.|.q..1....2....3....4....5....6....7....8...."},
      {__LINE__, 9, "  .p.|.q..1....2....3....4....5....6....7....8....9..."},
      {__LINE__, 10, "  .p.|.q..1....2....3....4....5....6....7....8....9...10..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::CapturedUnits units;
    ident::ecrcoin(studentised(c.K, [](Integer, Integer) { return 0.5f; }));
    EXPECT_EQ(split_records(units.results()).at(0), c.header);
  }
}

// Values j mod 10 + 0.5 show which column a printed value came from.
Real column_value(Integer, Integer j) { return Real(j % 10) + 0.5f; }

std::string cells(Integer from, Integer to) {
  std::string s;
  for (Integer j = from; j <= to; ++j) s += "  " + std::to_string(j % 10) + ".5";
  return s;
}

std::string prefix(Integer i) {
  char s[16];
  std::snprintf(s, sizeof s, "  %2d | ", int(i));
  return s;
}

const std::string kHeader24 =
    "  .p.|.q..1....2....3....4....5....6....7....8....9...10...11...12...13...14...15...16...17...18...19...20..."
    "21...22...23...24...";

TEST(Ecrcoin, RowOfExactlyTwentyFourValuesIsFollowedByAnEmptyLine) {
  test::CapturedUnits units;
  ident::ecrcoin(studentised(24, column_value));
  std::vector<std::string> expected = {kHeader24, prefix(1) + cells(1, 24), ""};
  for (Integer i = 2; i <= 24; ++i) expected.push_back(prefix(i) + cells(1, 25 - i));
  EXPECT_EQ(split_records(units.results()), expected);
}

TEST(Ecrcoin, TwentyFiveLagsWrapTheFirstRowAndEndTheHeaderWithAnEmptyLine) {
  test::CapturedUnits units;
  ident::ecrcoin(studentised(25, column_value));
  std::vector<std::string> expected = {
      kHeader24 + "25...", "", prefix(1) + cells(1, 24), "     " + cells(25, 25), prefix(2) + cells(1, 24), "",
  };
  for (Integer i = 3; i <= 25; ++i) expected.push_back(prefix(i) + cells(1, 26 - i));
  EXPECT_EQ(split_records(units.results()), expected);
}

TEST(Ecrcoin, LabelsContinueByTwentyFiveAndOrdersFromHundredPrintAsAsterisks) {
  test::CapturedUnits units;
  ident::ecrcoin(studentised(101, column_value));
  auto labels = [](Integer from, Integer to) {
    std::string s = "     ";
    for (Integer k = from; k <= to; ++k) {
      char label[8];
      std::snprintf(label, sizeof label, "%5d", int(k));
      s += label;
    }
    return s;
  };
  std::vector<std::string> expected = {kHeader24 + "25...", labels(26, 50), labels(51, 75), labels(76, 100),
                                       labels(101, 101)};
  for (Integer i = 1; i <= 101; ++i) {
    const Integer count = 102 - i;
    expected.push_back((i >= 100 ? std::string("  ** | ") : prefix(i)) + cells(1, std::min<Integer>(count, 24)));
    for (Integer from = 25; from <= count; from += 25) {
      expected.push_back("     " + cells(from, std::min<Integer>(count, from + 24)));
    }
    if (count == 24) expected.push_back("");
  }
  EXPECT_EQ(split_records(units.results()), expected);
}

// ---------------------------------------------------------------- lists

// Level and bound as the lists print them, levels 1 to 10.
const std::string kLevels[10] = {"  0.200000    1.28", "  0.100000    1.64", "  0.050000    1.96", "  0.020000    2.33",
                                 "  0.010000    2.58", "  0.005000    2.81", "  0.002000    3.09", "  0.001000    3.29",
                                 "  0.000100    3.72", "  0.000010    4.26"};
const std::string kNoModel = "     NO MODEL HAS BEEN FOUND";

std::vector<std::string> list_heading(bool garch) {
  if (garch) {
    return {"", " GARCH(p,q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL", "   PROBA     CRIT            MODELS FOUND"};
  }
  return {"", " ARMA(P,Q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL", "   PROBA     CRIT            MODELS FOUND  "};
}

// Tables whose significant values are 3.0: above the bounds of levels 1 to
// 6, below those of levels 7 to 10. Values beyond the triangle are 99 and
// must be ignored.
Real staircase(Integer K, Integer i, Integer j) {  // significant below the last anti-diagonal
  return i + j <= K ? 3.0f : i + j == K + 1 ? 0.0f : 99.0f;
}
Real anti_diagonal(Integer K, Integer i, Integer j) {  // significant on the last anti-diagonal only
  return i + j <= K ? 0.0f : i + j == K + 1 ? 3.0f : 99.0f;
}
Real significant(Integer K, Integer i, Integer j) { return i + j <= K + 1 ? 3.0f : 99.0f; }

struct ListCase {
  int line;
  bool garch;
  Integer K;
  Real (*table)(Integer K, Integer i, Integer j);
  std::vector<std::string> strict;  // records of levels 1 to 6, the first behind the level
  std::vector<std::string> loose;   // records of levels 7 to 10
};

TEST(Listecoin, ModelListsOfBothMethods) {
  const ListCase cases[] = {
      // Seven entries: six behind the level, the seventh on a line of its own.
      {__LINE__, false, 7, staircase,
       {"   ( 0, 6)   ( 1, 5)   ( 2, 4)   ( 3, 3)   ( 4, 2)   ( 5, 1)", "   ( 6, 0)"},
       {"   ( 0, 0)"}},
      // Exactly six entries: the statement ends with an empty line.
      {__LINE__, false, 6, staircase,
       {"   ( 0, 5)   ( 1, 4)   ( 2, 3)   ( 3, 2)   ( 4, 1)   ( 5, 0)", ""},
       {"   ( 0, 0)"}},
      {__LINE__, false, 1, significant, {kNoModel}, {"   ( 0, 0)"}},
      // Corners (3,3) (4,2) (5,1) (6,0): six GARCH models in all; everything
      // insignificant gives the corner (1,0), the pure ARCH(1).
      {__LINE__, true, 7, staircase,
       {"   ( 3, 1)   ( 3, 2)   ( 3, 3)   ( 2, 4)   ( 1, 5)   ( 0, 6)", ""},
       {"   ( 0, 1)"}},
      // Corners (4,4) (5,3) (6,2) (7,1): seven models.
      {__LINE__, true, 8, anti_diagonal,
       {"   ( 4, 1)   ( 4, 2)   ( 4, 3)   ( 4, 4)   ( 3, 5)   ( 2, 6)", "   ( 1, 7)"},
       {"   ( 0, 1)"}},
      {__LINE__, true, 1, significant, {kNoModel}, {kNoModel}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Matrix<Real> T(c.K, c.K);
    for (Integer i = 1; i <= c.K; ++i)
      for (Integer j = 1; j <= c.K; ++j) T(i, j) = c.table(c.K, i, j);
    test::CapturedUnits units;
    (c.garch ? ident::listecoin2 : ident::listecoin)(T);
    std::vector<std::string> expected = list_heading(c.garch);
    for (int level = 0; level < 10; ++level) {
      const std::vector<std::string>& body = level < 6 ? c.strict : c.loose;
      expected.push_back(kLevels[level] + body[0]);
      expected.insert(expected.end(), body.begin() + 1, body.end());
    }
    EXPECT_EQ(split_records(units.results()), expected);
  }
}

// ---------------------------------------------------------------- whole methods

// rho = (0.5, -0.06), n = 100, C = [1 -0.25; -0.25 2]:
//   t(1,1) = 10 x 0.5 / 1 = 5.0, t(1,2) = sqrt(100/2) x -0.06 = -0.42,
//   t(2,1) = (rho1^2 - rho2) / sqrt(g'Cg / n), g = (2 rho1, -1) = (1, -1),
//   g'Cg = 3.5, so t(2,1) = 0.31 x sqrt(100/3.5) = 1.657: significant at
//   levels 1 and 2 (bounds 1.28 and 1.64) only.
class CornerMethods : public ::testing::Test {
 protected:
  rt::Vector<Real> rho{0.5f, -0.06f};
  rt::Matrix<Real> C{2, 2};
  CornerMethods() {
    C(1, 1) = 1.0f;
    C(2, 1) = C(1, 2) = -0.25f;
    C(2, 2) = 2.0f;
  }
};

TEST_F(CornerMethods, ArmaWritesTableAndLists) {
  test::CapturedUnits units;
  ident::coinarma(rho, C, 100);
  std::vector<std::string> expected = {"  .p.|.q..1....2....", "   1 |   5.0 -0.4", "   2 |   1.7"};
  for (const std::string& line : list_heading(false)) expected.push_back(line);
  for (int level = 0; level < 2; ++level) expected.push_back(kLevels[level] + "   ( 0, 1)");
  for (int level = 2; level < 10; ++level) expected.push_back(kLevels[level] + "   ( 0, 1)   ( 1, 0)");
  EXPECT_EQ(split_records(units.results()), expected);
}

TEST_F(CornerMethods, GarchWritesTableAndLists) {
  test::CapturedUnits units;
  ident::coingarch(rho, C, 100);
  std::vector<std::string> expected = {".max(p,q).|.p..1....2....", "        1 |   5.0 -0.4", "        2 |   1.7"};
  for (const std::string& line : list_heading(true)) expected.push_back(line);
  for (int level = 0; level < 2; ++level) expected.push_back(kLevels[level] + "   ( 1, 1)");
  for (int level = 2; level < 10; ++level) expected.push_back(kLevels[level] + "   ( 0, 1)");
  EXPECT_EQ(split_records(units.results()), expected);
}

}  // namespace
