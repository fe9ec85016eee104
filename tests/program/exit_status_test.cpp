// How each program's run ends, seen from outside: exit status 0 after a
// complete run, 1 after every stop that cuts the run short (a fatal error, a
// refused answer, a missing moment, a series too short), 255 after an
// input/output failure; the stop line or the "? " report on standard error;
// and the results file, which replaces any earlier one and ends with the
// message that explains the stop.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program/program_support.hpp"

namespace {

enum class Program { identification, proprietes, student };

std::string path_of(Program p) {
  const std::string main = test::program_path();
  switch (p) {
    case Program::identification:
      return main;
    case Program::proprietes:
      return main.substr(0, main.rfind('/') + 1) + "proprietes";
    case Program::student:
      return test::probe_path("student_probe");
  }
  return "";
}

std::string results_of(Program p) {
  switch (p) {
    case Program::identification:
      return "lorvenquastile.res";
    case Program::proprietes:
      return "proprietes.res";
    case Program::student:
      return "student.res";
  }
  return "";
}

std::string shipped_proprietes_answers() {
  std::ifstream in(LVQ_SOURCE_DIR "/examples/proprietes_answers.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kStop = " STOP  \n";
const std::string kPastEnd7 = "? Run-Time Error:\n? Attempt to read past end of file\n? READ(UNIT=7,...\n";

// proprietes' answers up to the GARCH part of an ARMA(0,0) model with K = 5:
// then kappa, omega, Q, alpha, P, beta, n, lagmax.
const std::string kWhite = "0\n0\n5\n";

struct Row {
  int line;
  Program program;
  std::string data;  // the data file of the identification program
  std::string answers;
  int status;
  std::string err;
  std::string last;  // the last record of the results file; "" when the file is empty
};

TEST(ExitStatus, EveryEndingOfBothPrograms) {
  const std::string series = test::data_lines(example::simulate(example::Model{}, 200, 1));
  const std::string constant = test::data_lines(std::vector<double>(200, 1.5));
  const std::string twenty = test::data_lines(test::iota_series(20));
  const Row rows[] = {
      // The identification program: complete under either method; a
      // singular matrix of the robust method; too short a series.
      {__LINE__, Program::identification, series, "10\n2\n2\n", 0, kStop, "  0.000010    4.26   ( 0, 1)"},
      {__LINE__, Program::identification, constant, "10\n2\n2\n", 0, kStop, "  0.000010    4.26   ( 0, 1)"},
      {__LINE__, Program::identification, constant, "10\n3\n2\n2\n", 1, " STOP program terminated by nrerror\n",
       " nrerror: singular matrix in ludcmp"},
      {__LINE__, Program::identification, twenty, "10\n2\n2\n", 1, kStop, " ordremax trop grand: ordremax,n=  30  20"},
      {__LINE__, Program::identification, series, "10\nx\n", 255,
       "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=*,...\n", " écart-type des données :  1.03284"},
      // proprietes: the shipped answers print everything.
      {__LINE__, Program::proprietes, "", shipped_proprietes_answers(), 0, kStop,
       "     0.290,    0.135,    0.089,    0.075,    0.070,    0.068,    0.067,    0.067,    0.066,    0.066,"
       "    0.065,    0.065,"},
      // Each refused answer of the dialogue.
      {__LINE__, Program::proprietes, "", "-1\n", 1, kStop, " p doit etre positif ou nul"},
      {__LINE__, Program::proprietes, "", "0\n-1\n", 1, kStop, " q doit etre positif ou nul"},
      {__LINE__, Program::proprietes, "", "0\n0\n0\n", 1, kStop, " ce nombre doit etre positif"},
      {__LINE__, Program::proprietes, "", kWhite + "0.5\n", 1, kStop, " ce nombre doit etre >=1"},
      {__LINE__, Program::proprietes, "", kWhite + "3\n0\n", 1, kStop, " ce nombre doit etre >0"},
      {__LINE__, Program::proprietes, "", kWhite + "3\n0.1\n0\n", 1, kStop, " Q doit etre > 0"},
      {__LINE__, Program::proprietes, "", kWhite + "3\n0.1\n2\n0.1\n-0.1\n", 1, kStop, " alpha(  2 ) doit etre >= 0"},
      {__LINE__, Program::proprietes, "", kWhite + "3\n0.1\n1\n0.1\n-1\n", 1, kStop, " P doit etre >= 0"},
      {__LINE__, Program::proprietes, "", kWhite + "3\n0.1\n1\n0.1\n1\n-0.5\n", 1, kStop,
       " beta(  1 ) doit etre >= 0"},
      // The invertibility check: a unit AR root, an MA root inside the circle.
      {__LINE__, Program::proprietes, "", "1\n1\n0\n5\n3\n0.1\n1\n0.1\n0\n", 1, kStop,
       " le polynome AR n'est pas inversible "},
      {__LINE__, Program::proprietes, "", "0\n1\n1.25\n5\n3\n0.1\n1\n0.1\n0\n", 1, kStop,
       " le polynome MA n'est pas inversible "},
      // The printout's two stops: no fourth moment (radius 1.0825), no
      // second moment either; a realisation of length 0.
      {__LINE__, Program::proprietes, "", kWhite + "3\n0.1\n1\n0.3\n1\n0.65\n1000\n30\n", 1, kStop,
       " Le bruit possede des moments à l'ordre 2 mais pas à l'ordre 4"},
      {__LINE__, Program::proprietes, "", kWhite + "3\n0.1\n1\n0.6\n1\n0.5\n1000\n30\n", 1, kStop,
       " Le bruit ne possede pas de moments d'ordre 2"},
      {__LINE__, Program::proprietes, "", "0\n0\n3\n3\n0.1\n1\n0.1\n1\n0.8\n0\n30\n", 1, kStop, " n doit etre >= 0"},
      // Failures of the model-entry channel.
      {__LINE__, Program::proprietes, "", "", 255, kPastEnd7, ""},
      {__LINE__, Program::proprietes, "", "1\n0.5\n1\n0.3\n12\n3\n0.1\n1\n0.1\n1\n0.8\n1000\n", 255, kPastEnd7,
       "               +0.800 h(t-1)"},
      {__LINE__, Program::proprietes, "", "1\nun\n", 255,
       "? Run-Time Error:\n? Illegal character in numeric input\n? READ(UNIT=7,...\n", ""},
      // The Student t generator refuses fewer than one degree of freedom.
      {__LINE__, Program::student, "", "0\n", 1, kStop, " IMPERMISSIBLE DEGREES OF FREEDOM"},
      {__LINE__, Program::student, "", "1\n", 0, kStop, " drawn"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::ScratchDir dir;
    const std::string results = results_of(row.program);
    dir.write(results, "an earlier report\r\n");
    if (row.program == Program::identification) dir.write("lorvenquastile.don", row.data);
    const test::RunResult r = test::run_in(path_of(row.program), dir.path(), row.answers);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    const std::vector<std::string> lines = test::report_lines(dir.read(results));
    if (row.last.empty()) {
      EXPECT_TRUE(lines.empty()) << lines.back();
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), test::latin1(row.last));
      EXPECT_NE(lines.front(), "an earlier report");
    }
  }
}

}  // namespace
