// The model library's example caller, run as a program in a scratch
// directory: on its shipped answers and on a model whose fourth moment only
// the double-precision iteration finds. How its runs end (refused answers,
// answers that end too early, statuses) is tested with the main program's
// endings in exit_status_test.cpp; a results file held by another run and
// extreme lag bounds and orders here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "models/proprietes_expected.hpp"
#include "program_support.hpp"
#include "support/support.hpp"

namespace {

std::string example_path() {
  const std::string p = test::program_path();
  return p.substr(0, p.rfind('/') + 1) + "proprietes";
}

std::string shipped_answers() {
  std::ifstream in(LVQ_SOURCE_DIR "/examples/proprietes_answers.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ExampleRun {
  test::RunResult run;
  std::string results;
};

ExampleRun run_example(const std::string& answers) {
  test::ScratchDir dir;
  dir.write("proprietes.res", "an earlier printout\r\n");
  ExampleRun r;
  r.run = test::run_in(example_path(), dir.path(), answers);
  r.results = dir.read("proprietes.res");
  return r;
}

TEST(Proprietes, ShippedAnswers) {
  const std::string answers = shipped_answers();
  ASSERT_FALSE(answers.empty());
  const ExampleRun r = run_example(answers);
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(r.run.err, " STOP  \n");
  EXPECT_EQ(r.run.out, test::latin1(test::records(
                           {" Modele ARMA(p,q)", " X(t)-a(1)X(t-1)-....-a(p)X(t-1)=Z(t)-b(1)-.......-b(q)Z(t-q)",
                            " p=?", " a(  1 )=?", " q=?", " b(  1 )=?", " nombre d'autocorrélations a calculer ?",
                            " Modele GARCH(P,Q)", " Z(t)=h(t)^{1/2}e(t), e(t) bb iid centre reduit symetrique",
                            " h(t)=omega+alpha(1)*Z(t-1)^2+...+alpha(Q)*Z(t-Q)^2+beta(1)*h(t-1)+...+beta(P)*h(t-P)",
                            " Ee(t)^4=?", " omega=?", " Q=", " alpha(  1 )=?", " P=", " beta(  1 )=?",
                            " taille n de la realisation ?", " lagmax ?"})));
  EXPECT_EQ(r.results, test::latin1(test::kShippedSummary + test::kShippedProperties));
  // The file ends with the last interval records: those of the partial
  // autocorrelations, lower bounds, estimates, upper bounds.
  const auto lines = test::report_lines(r.results);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3],
            "     0.140,   -0.006,   -0.050,   -0.063,   -0.067,   -0.067,   -0.067,   -0.067,   -0.066,   -0.066,"
            "   -0.065,   -0.065,");
  EXPECT_EQ(lines[lines.size() - 2],
            "     0.215,    0.064,    0.019,    0.006,    0.002,    0.001,    0.000,    0.000,    0.000,    0.000,"
            "    0.000,    0.000,");
  EXPECT_EQ(lines[lines.size() - 1],
            "     0.290,    0.135,    0.089,    0.075,    0.070,    0.068,    0.067,    0.067,    0.066,    0.066,"
            "    0.065,    0.065,");
}

// A GARCH(2,3) noise whose 25 x 25 fourth-moment matrix makes the 4-byte
// QR iteration give up; its spectral radius is 0.59 (double precision), so
// the fourth moment exists and the printout goes on to its end.
TEST(Proprietes, FourthMomentWhereTheFloatIterationGivesUp) {
  const ExampleRun r = run_example("0\n0\n5\n1.2\n0.01\n3\n0.0066\n0.0372\n0.0335\n2\n0.0833\n0.4395\n1000\n30\n");
  EXPECT_EQ(r.run.status, 0);
  EXPECT_EQ(r.run.err, " STOP  \n");
  const auto lines = test::report_lines(r.results);
  EXPECT_NE(std::find(lines.begin(), lines.end(), " Le bruit possede des moments d'ordre 4"), lines.end());
  EXPECT_FALSE(test::contains(r.results, test::latin1("pas à l'ordre 4")));
  EXPECT_TRUE(test::contains(lines.back(), ","));  // the last interval record
}

TEST(Proprietes, ResultsFileHeldByAnotherRunIsLeftAlone) {
  test::ScratchDir dir;
  dir.write("proprietes.res", "another run's printout\r\n");
  const int fd = open(dir.file("proprietes.res").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const test::RunResult r = test::run_in(example_path(), dir.path(), shipped_answers());
  close(fd);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "? Run-Time Error:\n? The results file is in use by another run.\n? OPEN(UNIT=8,...\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.read("proprietes.res"), "another run's printout\r\n");
}

// Lag bounds and orders at the ends of the Integer range: the memory failure
// where an extent cannot be counted or held, a complete printout otherwise,
// never an overflow.
TEST(Proprietes, ExtremeLagBoundsAndOrders) {
  const std::string kNoMemory = "? Run-Time Error:\n? Insufficient memory to allocate array\n";
  const std::string model = "1\n0.5\n1\n0.3\n12\n3\n0.1\n1\n0.1\n1\n0.8\n1000\n";
  // An ARCH order Q with every alpha 0, no beta.
  auto arch = [](int q) {
    std::string s = "0\n0\n3\n3\n0.1\n" + std::to_string(q) + "\n";
    for (int i = 0; i < q; ++i) s += "0\n";
    return s + "0\n1000\n30\n";
  };
  struct Row {
    int line;
    std::string answers;
    int status;
    std::string err;
    std::string last_heading;  // the last block heading on the results file
  } rows[] = {
      {__LINE__, model + "2147483647\n", 255, kNoMemory, "Formule de bartlett generalisee"},
      {__LINE__, model + "-2147483648\n", 0, " STOP  \n", "autocorrelations partielles empiriques"},
      {__LINE__, arch(46341), 255, kNoMemory, "Paramètres GARCH"},  // (Q + P)^2 beyond the Integer range
      {__LINE__, arch(2000), 255, kNoMemory, "Paramètres GARCH"},   // M x M (1.6e13 elements) beyond memory
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const ExampleRun r = run_example(row.answers);
    EXPECT_EQ(r.run.status, row.status);
    EXPECT_EQ(r.run.err, row.err);
    const std::string heading = test::latin1(row.last_heading);
    EXPECT_NE(r.results.find(heading), std::string::npos);
    EXPECT_EQ(r.results.find("Intervalle", r.results.rfind(heading) + 1), std::string::npos);
  }
}

}  // namespace
