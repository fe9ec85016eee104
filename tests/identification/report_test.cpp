// Layout of the interval blocks and corner headings of the report.
#include "identification/report.hpp"

#include <gtest/gtest.h>

#include "support/support.hpp"

namespace {

using test::latin1;
using test::records;

// Four spaces plus 92 underscores make the 96-character rule of odd blocks; kR99 makes the
// 99-character rule of even blocks and corner headings.
const std::string kR96 = "    " + std::string(92, '_');
const std::string kR99 = "    " + std::string(95, '_');

// Odd blocks use 96-character rules and headings, even blocks 99. Headings are measured after
// latin1 conversion so each accented letter counts as one character.
TEST(Report, BlockTextsHaveTheirWidths) {
  struct Case {
    int block;
    size_t rule, heading, header;
  } cases[] = {{1, 96, 96, 68}, {2, 99, 99, 69}, {3, 96, 96, 70}, {4, 99, 99, 68}, {5, 96, 96, 66}, {6, 99, 99, 66}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    const auto& b = ident::interval_block(c.block);
    EXPECT_EQ(ident::rule(b.rule_length).size(), c.rule);
    for (const auto& h : b.headings) EXPECT_EQ(latin1(h).size(), c.heading);
    EXPECT_EQ(b.column_header.size(), c.header);
  }
  // All three corner headings share the 99-character width.
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(latin1(ident::corner_heading(c)).size(), 99u);
}

TEST(Report, IntervalBlockOne) {
  test::CapturedUnits units;
  rt::Vector<float> rho{0.5f, -0.25f, 0.25f};
  rt::Matrix<float> cov(3, 3);
  cov.fill(0);
  cov(1, 1) = 1.0f;
  cov(2, 2) = 4.0f;
  cov(3, 3) = 0.397028595f;
  // The last argument is the sample size n that divides each variance before the square root. This
  // gives bounds 0.5 ± 0.196 and -0.25 ± 0.392.
  ident::write_interval_block(ident::interval_block(1), rho, cov, 100);
  // Half-widths 1.96 * sqrt(1/100) = 0.196 and 1.96 * sqrt(4/100) = 0.392. Row 3's upper
  // bound is the Real 0.37350002 only with the Real 1.96, the quotient and the root in
  // double and no rounding of the half-width; any of those roundings gives 0.37349999.
  EXPECT_EQ(units.results(),
            latin1(records({" ", " ", " " + kR96,
                            "             Estimation d'un intervalle de confiance à 95% pour les autocorrélations"
                            "             ",
                            "                               Formule de bartlett généralisée"
                            "                                   ",
                            "             (pour modèle linéaire avec bruit différence de martingale symétrique)"
                            "               ",
                            " " + kR96, " ", " ",
                            " Retard           borne inf               rho               borne sup", "     ",
                            "  1                 0.304                 0.500                 0.696",
                            "  2                -0.642                -0.250                 0.142",
                            "  3                 0.126                 0.250                 0.374"})));
}

TEST(Report, IntervalBlockSixAndNaNBounds) {
  test::CapturedUnits units;
  rt::Vector<float> r{0.1f};
  rt::Matrix<float> cov(1, 1);  // left unset: NaN
  // A NaN variance prints both bounds as right-aligned NaN while r still prints as 0.100.
  ident::write_interval_block(ident::interval_block(6), r, cov, 50);
  EXPECT_EQ(units.results(),
            latin1(records({" ", " ", " " + kR99,
                            "          Estimation d'un intervalle de confiance à 95% pour les autocorrélations"
                            " partielles        ",
                            "                                     des carrés des innovations"
                            "                                     ",
                            " " + kR99, " ", " ", " Retard          borne inf               r                borne sup",
                            "     ", "  1                   NaN                 0.100                   NaN"})));
}

TEST(Report, CornerHeadings) {
  test::CapturedUnits units;
  // A corner heading is written as two blank records, a 99-character rule, the heading, the rule
  // again and one blank record, with no column header.
  ident::write_corner_heading(ident::corner_heading(3));
  EXPECT_EQ(units.results(),
            latin1(records({" ", " ", " " + kR99,
                            "                                       Estimation des ordres GARCH"
                            "                                  ",
                            " " + kR99, " "})));
}

}  // namespace
