// The model-entry dialogue: its questions, its checks and their messages,
// the summary on the results file, the module arrays, and the invertibility
// check of the two polynomials.
#include "models/model_entry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support/support.hpp"

namespace {

using test::latin1;
using test::records;

// The rule around the summary title, as one record: five blanks, then 46 underscores.
const std::string kR50 = "     " + std::string(46, '_');

// Answers on the model-entry channel, the results file and the console
// captured; the module arrays unallocated at the start.
class Dialogue : public ::testing::Test {
 protected:
  // saisiemodele allocates the module arrays, and a second allocation fails (see
  // SecondCallFailsAtTheFirstAllocation), so each test must start with the arrays reset or it
  // would fail on whatever an earlier test left allocated.
  void SetUp() override { models::reset_model_arrays(); }
  // Disconnects the model unit before in_, a member of the fixture, is destroyed, so the runtime
  // is not left holding a pointer to a dead stream; then frees the arrays again for the next test.
  void TearDown() override {
    rt::connect_input(rt::Unit::model, nullptr);
    models::reset_model_arrays();
  }
  // str() replaces the answers, and clear() drops the eof or fail state left by an earlier read;
  // without it a second answer() in the same test, as in the row loops, would read nothing.
  void answer(const std::string& answers) {
    in_.str(answers);
    in_.clear();
    rt::connect_input(rt::Unit::model, &in_);
  }
  // Runs the dialogue to its normal end.
  void run(const std::string& answers) {
    // The four results land in the fixture fields below, which the tests then compare.
    answer(answers);
    models::saisiemodele(omega, kappa, k, sigma);
  }
  std::string console() const { return units_.console(); }
  std::string results() const { return units_.results(); }

  // Outputs of saisiemodele, zeroed so a test that stops early still reads defined values.
  float omega = 0, kappa = 0, sigma = 0;
  int k = 0;
  // Holds the console and results text; tests clear() it between two dialogue runs so only the
  // latest run is compared.
  test::CapturedUnits units_;

 private:
  // The stream read as the model unit; it stays connected until TearDown or the next answer().
  std::istringstream in_;
};

// The console lines of the ARMA part before the coefficients.
const std::string kArmaBanner =
    records({" Modele ARMA(p,q)", " X(t)-a(1)X(t-1)-....-a(p)X(t-1)=Z(t)-b(1)-.......-b(q)Z(t-q)"});
// The console lines written between the question on K and the first GARCH question.
const std::string kGarchBanner = records(
    {" Modele GARCH(P,Q)", " Z(t)=h(t)^{1/2}e(t), e(t) bb iid centre reduit symetrique",
     " h(t)=omega+alpha(1)*Z(t-1)^2+...+alpha(Q)*Z(t-Q)^2+beta(1)*h(t-1)+...+beta(P)*h(t-P)"});
// Latin-1 because the question holds an accented letter, and the console is compared byte for
// byte.
const std::string kAskK = latin1(" nombre d'autocorrélations a calculer ?\r\n");

// The summary down to the variance line included.
std::string summary_head(const std::string& ar_line, const std::string& ma_line, const std::string& variance) {
  // The root lines, when written, and the GARCH part follow these records, so tests append to this
  // head.
  return records({" ", " ", kR50, "             Modele ARMA-GARCH                     ", kR50, " ", " ",
                  latin1("                  Paramètres ARMA"), " ", " ", ar_line, ma_line, " ",
                  " La variance de Z(t) vaut  " + variance, " "});
}

// kappa_text is the fourth moment as printed, for example "3.00000".
std::string garch_head(const std::string& kappa_text) {
  return records({" ", " ", latin1("                   Paramètres GARCH"), " ",
                  "  Z(t)=h(t)^{1/2}eta(t),   eta(t) iid,  Ee(t)=Ee(t)^3=0,   Ee(t)^2=1,    Ee(t)^4=  " + kappa_text,
                  " "});
}

// Answers p=0, q=0, K=5, kappa=1, omega=0.5, Q=1, alpha(1)=0.5, P=0: no coefficient question is
// asked for p, q or P of 0, and sigma is sqrt(0.5 / (1 - 0.5 - 0)) = 1.
TEST_F(Dialogue, WhiteNoiseWithArchNoise) {
  run("0\n0\n5\n1\n0.5\n1\n0.5\n0\n");
  EXPECT_EQ(console(), kArmaBanner + records({" p=?", " q=?"}) + kAskK + kGarchBanner +
                           records({" Ee(t)^4=?", " omega=?", " Q=", " alpha(  1 )=?", " P="}));
  // No root line: both polynomials are of order 0.
  EXPECT_EQ(results(), summary_head("           X(t)", "          =Z(t)", "1.00000") + garch_head("1.00000") +
                           records({"          h(t)=+0.500+0.500Z^2(t-1)", ""}));
  EXPECT_EQ(omega, 0.5f);
  EXPECT_EQ(kappa, 1.0f);
  EXPECT_EQ(k, 5);
  EXPECT_EQ(sigma, 1.0f);
  // The arrays are allocated even at size 0, with sizes p, q, Q and P.
  const models::ModelArrays& m = models::model_arrays();
  EXPECT_TRUE(m.a.allocated() && m.b.allocated() && m.alpha.allocated() && m.beta.allocated());
  EXPECT_EQ(m.a.size() + m.b.size() + m.beta.size(), 0);
  EXPECT_EQ(m.alpha.size(), 1);
}

// Answers p=1, a(1)=0.5, q=1, b(1)=0.3, K=12, kappa=3, omega=0.1, Q=1, alpha(1)=0.1, P=1,
// beta(1)=0.8. The root of 1 - 0.5 z is 2 and that of 1 - 0.3 z is 1/0.3 = 3.33333, both outside
// the unit circle, so the dialogue goes on.
TEST_F(Dialogue, ArmaOneOneWithGarchOneOne) {
  run("1\n0.5\n1\n0.3\n12\n3\n0.1\n1\n0.1\n1\n0.8\n");
  EXPECT_EQ(console(), kArmaBanner + records({" p=?", " a(  1 )=?", " q=?", " b(  1 )=?"}) + kAskK + kGarchBanner +
                           records({" Ee(t)^4=?", " omega=?", " Q=", " alpha(  1 )=?", " P=", " beta(  1 )=?"}));
  EXPECT_EQ(results(),
            summary_head("           X(t)-0.500 X(t-1)", "          =Z(t)-0.300 Z(t-1)", "1.00000") +
                records({" racines du polynome AR: (2.00000,0.000000)",
                         " racines du polynome MA: (3.33333,0.000000)"}) +
                garch_head("3.00000") +
                records({"          h(t)=+0.100+0.100Z^2(t-1)", "               +0.800 h(t-1)"}));
  // 0.1 / (1 - 0.1 - 0.8) with the Reals 0.1 and 0.8 is 1.00000015, whose
  // root 1.000000075 rounds to the Real just above 1.
  EXPECT_EQ(sigma, std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(k, 12);
  models::ModelArrays& m = models::model_arrays();
  EXPECT_EQ(m.a(1), 0.5f);
  EXPECT_EQ(m.b(1), 0.3f);
  EXPECT_EQ(m.alpha(1), 0.1f);
  EXPECT_EQ(m.beta(1), 0.8f);
}

// Answers p=0, q=0, K=1, kappa=3, omega=0.45, then Q=11 alphas of 0.01 and P=11 betas of 0.04.
TEST_F(Dialogue, ElevenGarchTermsContinueAtTheRepeatedGroup) {
  // Q = 11 and P = 11: the tenth index does not fit its column, the eleventh
  // term goes on a new line at the repeated group, without leading blanks.
  std::string answers = "0\n0\n1\n3\n0.45\n11\n";
  for (int i = 1; i <= 11; ++i) answers += "0.01\n";
  answers += "11\n";
  for (int i = 1; i <= 11; ++i) answers += "0.04\n";
  run(answers);
  std::string alpha_terms, beta_terms;
  // Indices 1 to 9 print as one digit; the tenth prints as "*", which is how an index too wide for
  // its one-character field shows.
  for (int i = 1; i <= 10; ++i) alpha_terms += "+0.010Z^2(t-" + std::string(i < 10 ? std::to_string(i) : "*") + ")";
  for (int i = 1; i <= 10; ++i) beta_terms += "+0.040 h(t-" + std::string(i < 10 ? std::to_string(i) : "*") + ")";
  EXPECT_EQ(results(), summary_head("           X(t)", "          =Z(t)", "1.00000") + garch_head("3.00000") +
                           records({"          h(t)=+0.450" + alpha_terms, "+0.010Z^2(t-*)",
                                    "               " + beta_terms, "+0.040 h(t-*)"}));
  // sigma = sqrt(omega / (1 - sum alpha - sum beta)), the sum of alpha
  // rounded to a Real, that of beta kept in double.
  const double sum_alpha = rt::to_real(11 * double(0.01f)), sum_beta = 11 * double(0.04f);
  // 0.45 / (1 - 0.11 - 0.44) is 1 in exact arithmetic; the test rebuilds the code's own rounding
  // so the result matches to the last bit of a Real.
  EXPECT_EQ(sigma, rt::to_real(std::sqrt(double(0.45f) / (1.0 - sum_alpha - sum_beta))));
}

// Each row's answers end on an answer that is refused; the dialogue writes the message on the
// results file and stops with the text " ".
TEST_F(Dialogue, RefusedAnswersWriteTheirMessageAndStop) {
  // line holds __LINE__ so SCOPED_TRACE names the failing row.
  struct Row {
    int line;
    std::string answers;
    std::string last_question;  // the last console line
    std::string message;        // the last line of the results file
  } rows[] = {
      {__LINE__, "-1\n", " p=?", " p doit etre positif ou nul"},
      {__LINE__, "0\n-2\n", " q=?", " q doit etre positif ou nul"},
      {__LINE__, "0\n0\n0\n", latin1(" nombre d'autocorrélations a calculer ?"), " ce nombre doit etre positif"},
      {__LINE__, "0\n0\n-3\n", latin1(" nombre d'autocorrélations a calculer ?"), " ce nombre doit etre positif"},
      {__LINE__, "0\n0\n1\n0.999\n", " Ee(t)^4=?", " ce nombre doit etre >=1"},
      {__LINE__, "0\n0\n1\n1\n0\n", " omega=?", " ce nombre doit etre >0"},
      {__LINE__, "0\n0\n1\n1\n-1e-30\n", " omega=?", " ce nombre doit etre >0"},
      {__LINE__, "0\n0\n1\n1\n1\n0\n", " Q=", " Q doit etre > 0"},
      {__LINE__, "0\n0\n1\n1\n1\n3\n0.1\n-0.1\n", " alpha(  2 )=?", " alpha(  2 ) doit etre >= 0"},
      {__LINE__, "0\n0\n1\n1\n1\n1\n0.1\n-1\n", " P=", " P doit etre >= 0"},
      {__LINE__, "0\n0\n1\n1\n1\n1\n0.1\n2\n0.1\n-0.5\n", " beta(  2 )=?", " beta(  2 ) doit etre >= 0"},
      // A unit root, and two non-invertible polynomials: both root lines, then
      // only the AR message.
      {__LINE__, "1\n1\n0\n1\n1\n1\n1\n0.1\n0\n", " P=", " le polynome AR n'est pas inversible "},
      {__LINE__, "1\n-0.5\n1\n2\n1\n1\n1\n1\n0.1\n0\n", " P=", " le polynome MA n'est pas inversible "},
  };
  // Each row reruns the dialogue, so the arrays are reset and the captured output cleared; without
  // the reset, the allocations after p would fail on the second row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    models::reset_model_arrays();
    units_.clear();
    answer(row.answers);
    EXPECT_STOP(models::saisiemodele(omega, kappa, k, sigma), " ");
    const std::string c = console(), r = results();
    EXPECT_TRUE(c.ends_with(row.last_question + "\r\n")) << c;
    EXPECT_TRUE(r.ends_with(row.message + "\r\n")) << r;
    // The message sits right before the final CR LF and nowhere earlier, so exactly one message
    // was written.
    EXPECT_EQ(r.find(row.message), r.size() - row.message.size() - 2) << "one message only";
  }
}

// Answers p=2, a=(1,0), q=2, b=(0.5,0.5), K=1, kappa=1, omega=1, Q=1, alpha(1)=0.1, P=0. The
// trailing zero of a is dropped, which leaves the one AR root 1.
TEST_F(Dialogue, NonInvertiblePolynomialsWriteTheirRootsFirst) {
  // a = (1, 0): the root 1; 1 - 0.5 z - 0.5 z^2 = (1 - z)(1 + z / 2).
  answer("2\n1\n0\n2\n0.5\n0.5\n1\n1\n1\n1\n0.1\n0\n");
  EXPECT_STOP(models::saisiemodele(omega, kappa, k, sigma), " ");
  // Both root lines are written before any check, and only the AR message follows, although the MA
  // polynomial has the root 1 too.
  EXPECT_TRUE(results().ends_with(records({" racines du polynome AR: (1.00000,0.000000)",
                                           " racines du polynome MA: (-2.00000,0.000000) (1.00000,0.000000)",
                                           " le polynome AR n'est pas inversible "})))
      << results();
}

// Answers kappa, omega, alpha(1) and beta(1) as NaN: each comparison with NaN is false, so no
// check refuses them, and the summary prints NaN in each field.
TEST_F(Dialogue, NanAnswersPassTheChecks) {
  run("0\n0\n1\nNaN\nnan\n1\nNaN\n1\nNaN\n");
  EXPECT_TRUE(std::isnan(kappa) && std::isnan(omega) && std::isnan(sigma));
  EXPECT_TRUE(results().ends_with(records({"          h(t)=   NaN   NaNZ^2(t-1)", "                  NaN h(t-1)"})))
      << results();
  EXPECT_NE(results().find(" La variance de Z(t) vaut  NaN\r\n"), std::string::npos);
}

// alpha(1) + beta(1) = 1 makes omega / (1 - 1) a division by zero, giving an infinite sigma that
// prints as INF.
TEST_F(Dialogue, SumOfOneGivesAnInfiniteVariance) {
  run("0\n0\n1\n3\n1\n1\n0.5\n1\n0.5\n");
  EXPECT_TRUE(std::isinf(sigma));
  EXPECT_NE(results().find(" La variance de Z(t) vaut  INF\r\n"), std::string::npos);
}

// After p=1 and a(1)=0.5, reading q meets the end of the answers: the run fails with the
// past-end-of-file error on unit 7, after the question was written.
TEST_F(Dialogue, EndOfInputOnUnitSeven) {
  answer("1\n0.5\n");
  try {
    models::saisiemodele(omega, kappa, k, sigma);
    ADD_FAILURE() << "expected a failure";
  } catch (const rt::Failure& f) {
    EXPECT_EQ(f.header(), rt::kRunTimeErrorHeader);
    EXPECT_EQ(f.reason(), rt::kPastEndOfFile);
    EXPECT_EQ(f.statement(), "READ(UNIT=7,...");
  }
  EXPECT_TRUE(console().ends_with(" q=?\r\n"));
}

// The console shows only the banner and " p=?", so the allocation that fails comes after p is
// read; the failure names no statement.
TEST_F(Dialogue, SecondCallFailsAtTheFirstAllocation) {
  const std::string answers = "0\n0\n1\n3\n1\n1\n0.1\n0\n";
  run(answers);
  units_.clear();
  answer(answers);
  try {
    models::saisiemodele(omega, kappa, k, sigma);
    ADD_FAILURE() << "expected a failure";
  } catch (const rt::Failure& f) {
    EXPECT_EQ(f.header(), rt::kRunTimeErrorHeader);
    EXPECT_EQ(f.reason(), "An allocatable array has already been allocated");
    EXPECT_EQ(f.statement(), "");
  }
  EXPECT_EQ(console(), kArmaBanner + records({" p=?"}));
  // A refused p still stops before the allocation.
  units_.clear();
  answer("-1\n");
  // With p refused, the dialogue stops before reaching the allocation, even though the arrays are
  // still allocated.
  EXPECT_STOP(models::saisiemodele(omega, kappa, k, sigma), " ");
}

// racines takes the AR coefficients a and the MA coefficients b, writes a root line for each
// polynomial that keeps a coefficient after trailing zeros are dropped, and sets each flag to "no
// " when a root lies on or inside the unit circle.
TEST(Racines, TrailingZerosAndFlags) {
  struct Row {
    int line;
    rt::Vector<float> a, b;
    std::string results;
    std::string yes_ar, yes_ma;
  } rows[] = {
      {__LINE__, {}, {}, "", "yes", "yes"},
      {__LINE__, {0.0f, 0.0f}, {0.0f}, "", "yes", "yes"},
      {__LINE__, {0.5f, 0.0f}, {}, records({" racines du polynome AR: (2.00000,0.000000)"}), "yes", "yes"},
      {__LINE__, {0.5f, 0.0f, 0.0f}, {}, records({" racines du polynome AR: (2.00000,0.000000)"}), "yes", "yes"},
      {__LINE__, {1.0f}, {}, records({" racines du polynome AR: (1.00000,0.000000)"}), "no ", "yes"},
      {__LINE__, {}, {-0.5f}, records({" racines du polynome MA: (-2.00000,0.000000)"}), "yes", "yes"},
      // 1 + 0.25 z^2: the roots -/+ 2i, both of modulus 2.
      {__LINE__, {0.0f, -0.25f}, {}, records({" racines du polynome AR: (0.000000,-2.00000) (0.000000,2.00000)"}),
       "yes", "yes"},
      // 1 - 1.5 z + 0.5 z^2 = (1 - z)(1 - 0.5 z).
      {__LINE__, {}, {1.5f, -0.5f}, records({" racines du polynome MA: (1.00000,0.000000) (2.00000,0.000000)"}),
       "yes", "no "},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.line);
    // A fresh capture for each row, so each row's results start empty.
    test::CapturedUnits units;
    models::yesno yes_ar{'?', '?', '?'}, yes_ma{'?', '?', '?'};
    models::racines(row.a, row.b, yes_ar, yes_ma);
    EXPECT_EQ(units.results(), row.results);
    EXPECT_EQ(models::text_of(yes_ar), row.yes_ar);
    EXPECT_EQ(models::text_of(yes_ma), row.yes_ma);
  }
}

}  // namespace
