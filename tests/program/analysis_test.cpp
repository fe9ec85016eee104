// End-to-end runs of the analysis: interval blocks, corner headings and the
// candidate orders under the two estimation methods.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program/program_support.hpp"

namespace {

using test::contains;
using test::latin1;
using test::records;
using test::run_program;

// Rules of one space, four spaces and 92 or 95 underscores, 97 and 100 characters in all; blocks
// 1, 3 and 5 use the shorter, blocks 2, 4 and 6 and the corner headings the longer.
const std::string kR96 = " " + std::string(4, ' ') + std::string(92, '_');
const std::string kR99 = " " + std::string(4, ' ') + std::string(95, '_');
// The partial-autocorrelation heading shared by blocks 2, 4 and 6.
const std::string kPartial =
    "          Estimation d'un intervalle de confiance à 95% pour les autocorrélations partielles        ";

// Everything an interval block writes before its rows.
std::string block(const std::string& rule, std::initializer_list<std::string> headings, const std::string& header) {
  // A block opens with two one-space records and a rule, then its headings, the rule again, two
  // more one-space records, the column header and a record of five spaces; the whole is passed
  // through latin1, the form in which it is searched for in the report.
  std::string s = records({" ", " ", rule});
  for (const auto& h : headings) s += records({h});
  return latin1(s + records({rule, " ", " ", header, "     "}));
}

std::string corner(const std::string& heading) { return latin1(records({" ", " ", kR99, heading, kR99, " "})); }

// Each block is found by its exact text, so every space and accent of the headings and column
// headers must match; blocks 1 and 3 differ in headings and in the spacing of their headers, which
// keeps their searches apart.
const std::string kBlock1 = block(
    kR96,
    {"             Estimation d'un intervalle de confiance à 95% pour les autocorrélations             ",
     "                               Formule de bartlett généralisée                                   ",
     "             (pour modèle linéaire avec bruit différence de martingale symétrique)               "},
    " Retard           borne inf               rho               borne sup");
const std::string kBlock2 = block(kR99, {kPartial}, " Retard           borne inf                r                 borne sup");
const std::string kBlock3 = block(
    kR96,
    {"            Estimation d'un intervalle de confiance à 95% pour les autocorrélations              ",
     "                par utilisation de la densité spectrale d'une approximation AR                   ",
     "                                (pour modéle linéaire faible)                                    "},
    " Retard            borne inf               rho                borne sup");
const std::string kBlock4 = block(kR99, {kPartial}, " Retard           borne inf                r                borne sup");
const std::string kBlock5 = block(
    kR96,
    {"            Estimation d'un intervalle de confiance à 95% pour les autocorrélations              ",
     "                                     des carrés des innovations                                  "},
    " Retard         borne inf              rho                borne sup");
const std::string kBlock6 = block(
    kR99, {kPartial, "                                     des carrés des innovations                                     "},
    " Retard          borne inf               r                borne sup");
// kC1 and kC2 differ only in spacing, so the search tells the corner table after block 2 from the
// one after block 4.
const std::string kC1 =
    corner("                       Estimation des ordres ARMA-Méthode du coin                                   ");
const std::string kC2 =
    corner("                   Estimation des ordres ARMA-Méthode du coin                                       ");
const std::string kC3 =
    corner("                                       Estimation des ordres GARCH                                  ");

const std::string kArmaTitle = " ARMA(P,Q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL";
const std::string kGarchTitle = " GARCH(p,q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL";
// Both questions end in a carriage return and line feed and are looked for in the program's
// standard output.
const std::string kQuestion3 =
    " Critere d'information utilise pour selectionner un AR qui ajuste la serie ? (1 pour AIC, 2 pour BIC) \r\n";
const std::string kQuestion4 =
    " Critere d'information pour selectionner le modele AR multivarie (1 pour AIC, 2 pour BIC)?\r\n";

std::string example_series(int n, int path) {
  return test::data_lines(example::simulate(example::example_model(), n, path));
}

// Position of `part` in `report`, npos when absent.
size_t at(const std::string& report, const std::string& part) { return report.find(part); }

// The interval rows that follow a block: K records.
std::vector<std::string> rows_after(const std::string& report, const std::string& block_text, int k) {
  // The report lines after the block's text, cut to k; fewer come back when the report ends
  // sooner.
  auto lines = test::report_lines(report.substr(at(report, block_text) + block_text.size()));
  lines.resize(std::min<size_t>(lines.size(), k));
  return lines;
}

// The models listed at one level after a list title: the pairs (p,q).
std::vector<std::pair<int, int>> models_at(const std::string& report, const std::string& title,
                                           const std::string& level) {
  // No title, or no line at the level after it, gives an empty list.
  size_t start = at(report, title);
  if (start == std::string::npos) return {};
  // The level " 0.001000" is searched as a line break, two spaces and 0.001000, so the level must
  // open its line.
  size_t line = report.find("\r\n " + level, start);
  if (line == std::string::npos) return {};
  // The level's text ends at the next line opening with two spaces and "0.", the next level, or at
  // the end of the report; searching from line + 2 skips the line's own break.
  size_t end = report.find("\r\n  0.", line + 2);
  std::string text = report.substr(line, end == std::string::npos ? std::string::npos : end - line);
  std::vector<std::pair<int, int>> pairs;
  for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    int p, q;
    char close;
    // Only a complete pair with its closing parenthesis counts: in "(1,1) (2,0" only (1,1) is
    // taken, as sscanf then fills just two fields.
    if (std::sscanf(text.c_str() + open, "(%d,%d%c", &p, &q, &close) == 3 && close == ')') pairs.emplace_back(p, q);
  }
  return pairs;
}

// Row h of an interval block in "(1x,i2,15x,f7.3,15x,f7.3,15x,f7.3)": written back
// from the three numbers it shows, it gives the same text.
bool is_interval_row(const std::string& row, int h) {
  // The layout gives 1 + 2 + 15 + 7 + 15 + 7 + 15 + 7 = 69 characters, with the three numbers
  // starting at 18, 40 and 62.
  if (row.size() != 69) return false;
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = std::atof(row.substr(18 + 22 * i, 7).c_str());
  char buf[80];
  // Writing the row again from lag h and the numbers read back checks the widths, the three
  // decimals and the lag at once; any difference makes the strings unequal.
  std::snprintf(buf, sizeof buf, " %2d%15s%7.3f%15s%7.3f%15s%7.3f", h, "", v[0], "", v[1], "", v[2]);
  return row == buf;
}

// Answers 6 for K, method 2, then one criterion; under method 2 only the fourth question is asked,
// and the report runs block 1, block 2, the ARMA corner and list, blocks 5 and 6, then the GARCH
// corner and list.
TEST(Analysis, MethodTwoWritesBlocksOneAndTwoThenTheSquaredInnovations) {
  auto r = run_program(example_series(400, 1), "6\n2\n2\n");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  // Standard error must hold exactly the stop record.
  EXPECT_EQ(r.run.err, " STOP  \n");
  EXPECT_TRUE(contains(r.run.out, kQuestion4));
  EXPECT_FALSE(contains(r.run.out, "Critere d'information utilise"));
  const std::string& rep = r.report;
  size_t p1 = at(rep, kBlock1), p2 = at(rep, kBlock2), c1 = at(rep, kC1), arma = at(rep, kArmaTitle),
         p5 = at(rep, kBlock5), p6 = at(rep, kBlock6), c3 = at(rep, kC3), garch = at(rep, kGarchTitle);
  ASSERT_NE(p1, std::string::npos);
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, c1);
  EXPECT_LT(c1, arma);
  EXPECT_LT(arma, p5);
  EXPECT_LT(p5, p6);
  EXPECT_LT(p6, c3);
  EXPECT_LT(c3, garch);
  EXPECT_EQ(at(rep, kBlock3), std::string::npos);
  EXPECT_EQ(at(rep, kBlock4), std::string::npos);
  // The block starts right after the statistics block and its rows follow the layout.
  auto rows = rows_after(rep, kBlock1, 6);
  ASSERT_EQ(rows.size(), 6u);
  for (int h = 1; h <= 6; ++h) EXPECT_TRUE(is_interval_row(rows[h - 1], h)) << rows[h - 1];
  // The ARMA corner table header follows the heading at once.
  EXPECT_EQ(rep.substr(c1 + kC1.size(), 9), "  .p.|.q.");
}

TEST(Analysis, OtherMethodAnswersSkipTheSeriesTables) {
  // Method answers 1, 0, 4 and -2 all skip blocks 1 and 3 and the ARMA list, while block 5 and the
  // GARCH list still appear; three answers are enough for a clean exit.
  for (const char* methode : {"1", "0", "4", "-2"}) {
    SCOPED_TRACE(methode);
    auto r = run_program(example_series(200, 2), std::string("4\n") + methode + "\n2\n");
    EXPECT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(at(r.report, kBlock1), std::string::npos);
    EXPECT_EQ(at(r.report, kBlock3), std::string::npos);
    EXPECT_EQ(at(r.report, kArmaTitle), std::string::npos);
    EXPECT_NE(at(r.report, kBlock5), std::string::npos);
    EXPECT_NE(at(r.report, kGarchTitle), std::string::npos);
  }
}

TEST(Analysis, MethodThreeAsksTheCriterionBeforeItsBlocks) {
  // The input ends after the method: the third question is asked and nothing of block 3 is written.
  auto cut = run_program(example_series(300, 3), "5\n3\n");
  // Status 255 marks a run that ran out of answers.
  EXPECT_EQ(cut.run.status, 255);
  EXPECT_TRUE(contains(cut.run.out, kQuestion3));
  EXPECT_EQ(at(cut.report, kBlock3), std::string::npos);

  // The estimate of the series is computed before the question: its diagnostics are already written.
  auto early = run_program(example_series(60, 6), "31\n3\n");
  EXPECT_EQ(early.run.status, 255);
  EXPECT_TRUE(contains(early.run.out, kQuestion3));
  auto early_lines = test::report_lines(early.report);
  // With 60 values and K = 31 the report stops at twelve lines, the last being the lagmax message
  // with 30 and 31.
  ASSERT_EQ(early_lines.size(), 12u);
  EXPECT_EQ(early_lines[11], " lagmax trop petit:  lagmax,lag  30  31");

  auto r3 = run_program(example_series(300, 3), "5\n3\n2\n2\n");
  ASSERT_EQ(r3.run.status, 0) << r3.run.err;
  // Question 3 is followed at once by question 4 in the output.
  EXPECT_TRUE(contains(r3.run.out, kQuestion3 + kQuestion4));
  const std::string& rep = r3.report;
  size_t p3 = at(rep, kBlock3), p4 = at(rep, kBlock4), c2 = at(rep, kC2), p5 = at(rep, kBlock5),
         p6 = at(rep, kBlock6), c3 = at(rep, kC3);
  ASSERT_NE(p3, std::string::npos);
  EXPECT_LT(p3, p4);
  EXPECT_LT(p4, c2);
  EXPECT_LT(c2, p5);
  EXPECT_LT(p5, p6);
  EXPECT_LT(p6, c3);
  EXPECT_EQ(at(rep, kBlock1), std::string::npos);

  // Block 4 shows the partial autocorrelations of the generalised-Bartlett estimate.
  auto r2 = run_program(example_series(300, 3), "5\n2\n2\n");
  ASSERT_EQ(r2.run.status, 0) << r2.run.err;
  // Same series and K = 5 under both methods: the first five rows of block 4 equal those of block
  // 2.
  EXPECT_EQ(rows_after(rep, kBlock4, 5), rows_after(r2.report, kBlock2, 5));
  // The squared innovations do not depend on the method.
  EXPECT_EQ(rep.substr(p5), r2.report.substr(at(r2.report, kBlock5)));
}

TEST(Analysis, EachCriterionAnswerSelectsItsOwnEstimate) {
  const std::string data = example_series(300, 4);
  // On this series, answers 7 and -3 give the same report as 1 and 1.
  auto aic = run_program(data, "5\n3\n1\n1\n");
  auto other = run_program(data, "5\n3\n7\n-3\n");
  ASSERT_EQ(aic.run.status, 0);
  EXPECT_EQ(aic.report, other.report);
  // Question 3 chooses the criterion of the series, question 4 that of the squared innovations.
  auto split = [](const std::string& rep) {
    size_t p5 = at(rep, kBlock5);
    return std::make_pair(rep.substr(0, p5), rep.substr(p5));
  };
  // The report is split at block 5: a BIC answer to question 3 changes only the part before it, a
  // BIC answer to question 4 only the part from it on.
  auto base = split(aic.report), bic3 = split(run_program(data, "5\n3\n2\n1\n").report),
       bic4 = split(run_program(data, "5\n3\n1\n2\n").report);
  EXPECT_NE(bic3.first, base.first);
  EXPECT_EQ(bic3.second, base.second);
  EXPECT_EQ(bic4.first, base.first);
  EXPECT_NE(bic4.second, base.second);
}

// One value per line, each a Real written with enough digits to be read back
// exactly, times `scale`.
std::string real_lines(const std::vector<double>& values, float scale) {
  std::string s;
  char buf[64];
  for (double v : values) {
    // %.9g holds enough digits to read a Real back exactly, and scaling by 2^-7 or 2^7 moves only
    // the exponent of values in the normal range.
    std::snprintf(buf, sizeof buf, "%.9g\n", double(float(v) * scale));
    s += buf;
  }
  return s;
}

// The numbers of the interval rows of blocks 3 to 6.
std::vector<double> interval_numbers(const std::string& report, int k) {
  // Every number in each row is read, lag included, so ten rows of four blocks give 4 x 10 x 4 =
  // 160 values.
  std::vector<double> out;
  for (const std::string* b : {&kBlock3, &kBlock4, &kBlock5, &kBlock6})
    for (const std::string& row : rows_after(report, *b, k)) {
      const char* p = row.c_str();
      char* end;
      // strtod leaves end at p when nothing more converts, which ends the row.
      for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        out.push_back(v);
        p = end;
      }
    }
  return out;
}

TEST(Analysis, MethodThreeDoesNotDependOnTheUnitsOfTheSeries) {
  // Scaled by 2^-7 (covariances of the products near 1e-8, whose 11 x 11
  // determinant is below the Real range) and by 2^7: the same report from
  // block 3 on, byte for byte.
  const std::vector<double> series = example::simulate(example::example_model(), 400, 1);
  for (const char* answers : {"10\n3\n2\n2\n", "10\n3\n1\n1\n"}) {
    SCOPED_TRACE(answers);
    auto base = run_program(real_lines(series, 1.0f), answers);
    ASSERT_EQ(base.run.status, 0) << base.run.err;
    const std::string tail = base.report.substr(at(base.report, kBlock3));
    for (float scale : {0x1p-7f, 0x1p7f}) {
      auto r = run_program(real_lines(series, scale), answers);
      ASSERT_NE(at(r.report, kBlock3), std::string::npos);
      EXPECT_EQ(r.report.substr(at(r.report, kBlock3)), tail) << scale;
    }
  }
  // Daily returns (standard deviation about 0.01) and the same in percent.
  example::Model garch;
  garch.omega = 1e-5;
  garch.alpha = 0.25;
  garch.beta = 0.7;
  const std::vector<double> returns = example::simulate(garch, 800, 1);
  std::vector<double> percent;
  for (double v : returns) percent.push_back(v * 100.0);
  for (const char* answers : {"10\n3\n2\n2\n", "10\n3\n1\n1\n"}) {
    SCOPED_TRACE(answers);
    // Returns and the same returns times 100 must give numbers within 1.0001e-3, about one unit of
    // the third decimal the rows print.
    auto a = run_program(test::data_lines(returns), answers), b = run_program(test::data_lines(percent), answers);
    const std::vector<double> x = interval_numbers(a.report, 10), y = interval_numbers(b.report, 10);
    ASSERT_EQ(x.size(), 4u * 10u * 4u);
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], y[i], 1.0001e-3) << i;
  }
}

TEST(Analysis, LagsOfThreeDigitsShowAsterisks) {
  // The run ends at the missing fourth answer, after the method-2 tables.
  auto r = run_program(example_series(600, 5), "120\n2\n");
  auto rows = rows_after(r.report, kBlock1, 120);
  ASSERT_EQ(rows.size(), 120u);
  // With K = 120 the lag field has two characters: lag 99 shows as " 99", and lags 100 to 120 fill
  // the field with asterisks.
  EXPECT_EQ(rows[98].substr(0, 3), " 99");
  for (int h = 100; h <= 120; ++h) EXPECT_EQ(rows[h - 1].substr(0, 3), " **") << h;
}

TEST(Analysis, KBeyondLagmaxIsReportedAfterTheStatistics) {
  auto r = run_program(example_series(60, 6), "31\n2\n2\n");
  EXPECT_EQ(r.run.status, 0) << r.run.err;
  auto lines = test::report_lines(r.report);
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[10], " lagmax trop petit:  lagmax,lag  30  31");
  EXPECT_EQ(lines[11], " lagmax trop petit:  lagmax,lag  30  31");
}

TEST(Analysis, ThirtyValuesOrFewerStopAfterTheDiagnostic) {
  // 0, 1 and 30 values each stop with status 1 after eleven lines, the last giving 30 and the
  // count n; 31 values pass this check.
  for (int n : {0, 1, 30}) {
    SCOPED_TRACE(n);
    auto r = run_program(test::data_lines(test::iota_series(n)), "5\n2\n2\n");
    EXPECT_EQ(r.run.status, 1);
    EXPECT_EQ(r.run.err, " STOP  \n");
    auto lines = test::report_lines(r.report);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[10], " ordremax trop grand: ordremax,n=  30  " + std::to_string(n));
  }
  auto r31 = run_program(example_series(31, 7), "2\n2\n2\n");
  EXPECT_FALSE(contains(r31.report, "ordremax trop grand: ordremax,n="));
}

TEST(Analysis, LongSeriesFindTheirOrders) {
  // At the 0.1% level an ARMA(1,1) gives a list holding (1,1); a white noise the single (0,0).
  example::Model arma;
  arma.a = 0.8;
  arma.b = -0.5;
  // ARMA model with a = 0.8 and b = -0.5, 5000 values and K = 8.
  auto r = run_program(test::data_lines(example::simulate(arma, 5000)), "8\n2\n2\n");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto found = models_at(r.report, kArmaTitle, " 0.001000");
  EXPECT_NE(std::find(found.begin(), found.end(), std::make_pair(1, 1)), found.end()) << r.report;

  auto w = run_program(test::data_lines(example::simulate(example::Model{}, 5000)), "8\n2\n2\n");
  ASSERT_EQ(w.run.status, 0) << w.run.err;
  // The white noise must give exactly one pair at that level.
  EXPECT_EQ(models_at(w.report, kArmaTitle, " 0.001000"), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(Analysis, GarchNoiseGivesGarchOneOne) {
  example::Model g;
  g.omega = 0.1;
  g.alpha = 0.15;
  g.beta = 0.8;
  // Method 3 with answer 2 to both criterion questions on 8000 values of the GARCH model.
  auto r = run_program(test::data_lines(example::simulate(g, 8000)), "8\n3\n2\n2\n");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto found = models_at(r.report, kGarchTitle, " 0.001000");
  EXPECT_NE(std::find(found.begin(), found.end(), std::make_pair(1, 1)), found.end()) << r.report;
}

// The shipped example is the library's path of the example model, as
// make_example writes it, and the shipped answers find its ARMA(1,1).
TEST(Analysis, ShippedExampleIsTheSimulatedPathAndShowsItsOrders) {
  auto read = [](const std::string& name) {
    // Opened in binary so the bytes, line ends included, are compared as stored.
    std::ifstream f(std::string(LVQ_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  const std::string data = read("lorvenquastile.don");
  std::string expected;
  char buf[64];
  // 400 values of the example model, each written as %.5f on its own line, must reproduce the file
  // byte for byte.
  for (double v : example::simulate(example::example_model(), 400)) {
    std::snprintf(buf, sizeof buf, "%.5f\n", v);
    expected += buf;
  }
  EXPECT_EQ(data, expected);

  auto r = run_program(data, read("answers.txt"));
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto found = models_at(r.report, kArmaTitle, " 0.001000");
  EXPECT_NE(std::find(found.begin(), found.end(), std::make_pair(1, 1)), found.end()) << r.report;
}

}  // namespace
