// The printout of a model's properties: its layout byte for byte, its numbers
// against an independent double-precision reference, long lines, and its two
// stops.
#include "models/properties.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "arma_garch_reference.hpp"
#include "proprietes_expected.hpp"
#include "support/support.hpp"

namespace {

using test::latin1;
using test::records;

// The records of a printout, without their CR LF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The numbers of a line (commas and the texts between numbers skipped).
std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  const char* p = line.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9')) {
      char* end = nullptr;
      v.push_back(std::strtod(p, &end));
      p = end;
    } else {
      ++p;
    }
  }
  return v;
}

size_t index_of(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  ADD_FAILURE() << "no line \"" << line << "\"";
  return lines.size();
}

// The numbers of the lines after `title` up to the next empty line.
std::vector<double> block_after(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<double> v;
  for (size_t i = index_of(lines, title) + 1; i < lines.size() && lines[i] != " "; ++i) {
    for (double x : numbers_of(lines[i])) v.push_back(x);
  }
  return v;
}

// Every printed value within its rounding of the reference: half a unit of
// its last digit, that is `half_unit` for F fields and, for E fields
// (`scaled`), `half_unit` times the power of ten of the value's first digit
// times 10; plus a margin for the 4-byte arithmetic.
void expect_near_all(const std::vector<double>& printed, const std::vector<double>& expected, double half_unit,
                     bool scaled, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(printed.size(), expected.size());
  for (size_t i = 0; i < printed.size(); ++i) {
    const double x = std::abs(expected[i]);
    const double unit = scaled && x > 0 ? half_unit * std::pow(10.0, std::floor(std::log10(x)) + 1) : half_unit;
    const double tol = unit + 2e-5 * (1 + x);
    EXPECT_NEAR(printed[i], expected[i], tol) << "value " << i;
  }
}

struct Printout {
  std::string results;
  std::string stop;  // "<none>" after a normal return
};

Printout print(const ref::Model& m, int k, int n, int lagmax) {
  test::CapturedUnits units;
  rt::Vector<float> a{float(m.a)}, b{float(m.b)}, alpha{float(m.alpha)}, beta{float(m.beta)};
  const float omega = float(m.omega), kappa = float(m.kappa);
  const float sigma = rt::to_real(std::sqrt(double(omega) / (1.0 - double(alpha(1)) - double(beta(1)))));
  Printout r{"", "<none>"};
  try {
    models::ecrproprietes(a, b, omega, alpha, beta, kappa, k, sigma, n, lagmax);
  } catch (const rt::Stop& s) {
    r.stop = s.text();
  }
  r.results = units.results();
  return r;
}

// Every number of a complete printout against the reference.
void check_numbers(const ref::Model& m, const std::string& results, int K, int n, int lagmax) {
  const auto lines = lines_of(results);
  // The infinite forms: the weights are the numbers between the texts.
  auto weights = [&](const std::string& title) {
    const std::string& rec = lines[index_of(lines, title) + 1];
    std::vector<double> w;
    for (size_t i = 0; i + 1 < rec.size(); ++i) {
      if ((rec[i] == '+' || rec[i] == '-') && rec[i + 1] >= '0' && rec[i + 1] <= '9' && rec[i + 2] == '.') {
        w.push_back(std::strtod(rec.c_str() + i, nullptr));
      }
    }
    return w;
  };
  const ref::Vec psi = ref::psi(m, 9), pi = ref::pi(m, 9);
  expect_near_all(weights(" representation MA infinie :  "), {psi.begin() + 1, psi.end()}, 5e-4, false, "psi");
  expect_near_all(weights(" representation AR infinie :  "), {pi.begin() + 1, pi.end()}, 5e-4, false, "pi");

  const ref::Vec gx = ref::gamma_x(m, K), g2 = ref::gamma2(m, K);
  const ref::Vec rho = ref::correlations(gx), rho2 = ref::correlations(g2);
  const ref::Vec r = ref::pacf(rho), r2 = ref::pacf(rho2);
  expect_near_all(block_after(lines, " Fonction d'autocovariance de X:"), gx, 5e-3, true, "gamma");
  expect_near_all(block_after(lines, " Fonction d'autocorrelation de X:"), {rho.begin() + 1, rho.end()}, 5e-4, false,
                  "rho");
  expect_near_all(block_after(lines, " Fonction d'autocorrelation partielle de X:"), {r.begin() + 1, r.end()}, 5e-4,
                  false, "r");
  expect_near_all(block_after(lines, " Fonction d'autocovariance du carre du bruit:"), g2, 5e-3, true, "gamma2");
  expect_near_all(block_after(lines, " Fonction d'autocorrelation du carre du bruit:"), {rho2.begin() + 1, rho2.end()},
                  5e-4, false, "rho2");
  expect_near_all(block_after(lines, " Fonction d'autocorrelation partielle du carre du bruit:"),
                  {r2.begin() + 1, r2.end()}, 5e-4, false, "r2");

  int lagsuf1 = 0, lagsuf2 = 0;
  const ref::Mat V = ref::bartlett(m, K, lagmax, &lagsuf1, &lagsuf2);
  const size_t at = index_of(lines, " lagmax,lagsuf1,lagsuf2=" + std::string(2, ' ') + std::to_string(lagmax) + "  " +
                                        std::to_string(lagsuf1) + "  " + std::to_string(lagsuf2));
  std::vector<double> printed, expected;
  for (size_t i = at + 1; i < lines.size() && lines[i] != " "; ++i) {
    for (double x : numbers_of(lines[i])) printed.push_back(x);
  }
  for (int i = 1; i <= K; ++i) {
    for (int j = 1; j <= K; ++j) expected.push_back(V[i][j]);
  }
  expect_near_all(printed, expected, 5e-4, false, "covrho");

  // The interval rows and the three records of bounds, for rho then for r.
  const ref::Mat C = ref::pacf_covariance(rho, V);
  size_t from = 0;
  for (const auto& [est, cov] : {std::pair{&rho, &V}, std::pair{&r, &C}}) {
    const size_t header = index_of(lines, " Lag         borne inf            centre             borne sup", from);
    std::vector<double> rows, want_rows, lower, centre, upper;
    for (int h = 1; h <= K; ++h) {
      for (double x : numbers_of(lines[header + 1 + h])) rows.push_back(x);
      const double half = 1.96 * std::sqrt((*cov)[h][h] / n);
      const double e = (*est)[h];
      want_rows.insert(want_rows.end(), {double(h), e - half, e, e + half});
      lower.push_back(e - half);
      centre.push_back(e);
      upper.push_back(e + half);
    }
    expect_near_all(rows, want_rows, 5e-4, false, "interval rows");
    std::vector<double> records_values;
    for (size_t i = header + 2 + K; i < lines.size() && lines[i] != " "; ++i) {
      for (double x : numbers_of(lines[i])) records_values.push_back(x);
    }
    std::vector<double> want = lower;
    want.insert(want.end(), centre.begin(), centre.end());
    want.insert(want.end(), upper.begin(), upper.end());
    expect_near_all(records_values, want, 5e-4, false, "bound records");
    from = header + 1;
  }
}

// The model of the shipped example answers: ARMA(1,1) a = 0.5, b = 0.3 with
// GARCH(1,1) noise omega = 0.1, alpha = 0.1, beta = 0.8, kappa = 3.
const ref::Model kShipped{0.5, 0.3, 0.1, 0.1, 0.8, 3};

TEST(Ecrproprietes, ArmaGarchPrintoutByteForByte) {
  const Printout r = print(kShipped, 12, 1000, 30);
  EXPECT_EQ(r.stop, "<none>");
  EXPECT_EQ(r.results, latin1(test::kShippedProperties));
  check_numbers(kShipped, r.results, 12, 1000, 30);
}

TEST(Ecrproprietes, ArOneInfiniteForms) {
  // a = (0.5), b empty, an ARCH(1) noise: psi(i) = 0.5^i, pi(1) = -0.5.
  test::CapturedUnits units;
  rt::Vector<float> a{0.5f}, b, alpha{0.3f}, beta;
  models::ecrproprietes(a, b, 0.7f, alpha, beta, 3.0f, 3, 1.0f, 100, 10);
  const auto lines = lines_of(units.results());
  EXPECT_EQ(lines[index_of(lines, " representation MA infinie :  ") + 1],
            "  X(t)=Z(t)+0.500 Z(t-1) +0.250 Z(t-2) +0.125 Z(t-3) +0.063 Z(t-4) +0.031 Z(t-5) +0.016 Z(t-6) "
            "+0.008 Z(t-7) +0.004 Z(t-8) +0.002 Z(t-9) +...");
  EXPECT_EQ(lines[index_of(lines, " representation AR infinie :  ") + 1],
            "  Z(t)=X(t)-0.500 X(t-1) +0.000 X(t-2) +0.000 X(t-3) +0.000 X(t-4) +0.000 X(t-5) +0.000 X(t-6) "
            "+0.000 X(t-7) +0.000 X(t-8) +0.000 X(t-9) +...");
  EXPECT_EQ(units.results(), latin1(test::kArOneProperties));
  // The same model in the reference's terms: b = 0 and beta = 0.
  check_numbers({0.5, 0.0, 0.7, 0.3, 0.0, 3}, units.results(), 3, 100, 10);
}

TEST(Ecrproprietes, SixtyLagsContinueOnSecondLines) {
  const Printout r = print(kShipped, 60, 1000, 60);
  EXPECT_EQ(r.stop, "<none>");
  const auto lines = lines_of(r.results);
  // 61 autocovariances: 48 on the first line, 13 on the second without the
  // leading blank; 60 autocorrelations: 48 then 12.
  for (const char* title : {" Fonction d'autocovariance de X:", " Fonction d'autocovariance du carre du bruit:"}) {
    const size_t at = index_of(lines, title);
    EXPECT_EQ(numbers_of(lines[at + 1]).size(), 48u);
    EXPECT_EQ(numbers_of(lines[at + 2]).size(), 13u);
    EXPECT_EQ(lines[at + 2].substr(0, 2), " 0") << "no leading blank";
    EXPECT_EQ(lines[at + 3], " ");
  }
  const size_t rho_at = index_of(lines, " Fonction d'autocorrelation de X:");
  EXPECT_EQ(numbers_of(lines[rho_at + 2]).size(), 12u);
  // The Bartlett matrix: 60 rows of 40 + 20 values.
  int lagsuf1 = 0, lagsuf2 = 0;
  ref::bartlett(kShipped, 1, 60, &lagsuf1, &lagsuf2);
  const size_t m_at = index_of(lines, " lagmax,lagsuf1,lagsuf2=  60  " + std::to_string(lagsuf1) + "  " +
                                          std::to_string(lagsuf2)) + 1;
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(numbers_of(lines[m_at + 2 * i]).size(), 40u);
    EXPECT_EQ(numbers_of(lines[m_at + 2 * i + 1]).size(), 20u);
  }
  // Rows up to lag 60, then three records of 40 + 20 bounds each; the
  // printout ends with the last of them.
  const size_t header = index_of(lines, " Lag         borne inf            centre             borne sup");
  EXPECT_EQ(lines[header + 61].substr(0, 4), " 60 ");
  for (int rec = 0; rec < 3; ++rec) {
    const std::string& first = lines[header + 62 + 2 * rec];
    const std::string& second = lines[header + 63 + 2 * rec];
    EXPECT_EQ(numbers_of(first).size(), 40u);
    EXPECT_EQ(first.size(), 1 + 40 * 10u);
    EXPECT_EQ(numbers_of(second).size(), 20u);
    EXPECT_EQ(second.size(), 20 * 10u);
    EXPECT_EQ(second.back(), ',');
  }
  check_numbers(kShipped, r.results, 60, 1000, 60);
}

// The 96-character rule as a free-form line.
const std::string kRule96 = std::string(5, ' ').append(92, '_');

TEST(Ecrproprietes, MomentFailuresAndShortRealisations) {
  struct Row {
    int line;
    float alpha, beta;
    int n;
    std::string tail;  // the end of the results file
  } rows[] = {
      {__LINE__, 0.3f, 0.65f, 1000, records({" ", latin1(" Le bruit possede des moments à l'ordre 2 mais pas à l'ordre 4")})},
      {__LINE__, 0.5f, 0.6f, 1000, records({" ", " Le bruit ne possede pas de moments d'ordre 2"})},
      {__LINE__, 0.1f, 0.8f, 0,
       records({kRule96,
                "                Intervalle de confiance a 95% pour les autocorrelations empiriques               ",
                "                               Formule de bartlett generalisee                                   ",
                kRule96, " ", " ", " n doit etre >= 0"})},
      {__LINE__, 0.1f, 0.8f, -5, records({" ", " ", " n doit etre >= 0"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::CapturedUnits units;
    rt::Vector<float> a{0.5f}, b{0.3f}, alpha{row.alpha}, beta{row.beta};
    EXPECT_STOP(models::ecrproprietes(a, b, 0.1f, alpha, beta, 3.0f, 12, 1.0f, row.n, 30), " ");
    const std::string res = units.results();
    EXPECT_TRUE(res.ends_with(row.tail)) << res;
    if (row.n > 0) {
      EXPECT_EQ(res, row.tail);
    } else {
      EXPECT_EQ(res.find("Pour une realisation"), std::string::npos);
    }
  }
}

TEST(Ecrproprietes, WorkStorageBeyondMemoryFailsBeforeAnyLine) {
  // The work storage is obtained on entry: a K whose K x K matrices cannot be
  // held ends the run with the memory failure and an empty results file, also
  // for a model whose noise has no fourth moment (which would otherwise stop).
  struct Row {
    int line;
    float alpha, beta;
    int k;
  } rows[] = {
      {__LINE__, 0.1f, 0.8f, 1000000},
      {__LINE__, 0.5f, 0.6f, 1000000},
      {__LINE__, 0.1f, 0.8f, std::numeric_limits<int>::max()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    test::CapturedUnits units;
    rt::Vector<float> a{0.5f}, b{0.3f}, alpha{row.alpha}, beta{row.beta};
    try {
      models::ecrproprietes(a, b, 0.1f, alpha, beta, 3.0f, row.k, 1.0f, 1000, 30);
      ADD_FAILURE() << "expected a failure";
    } catch (const rt::Failure& f) {
      EXPECT_EQ(f.reason(), rt::kNoMemory);
      EXPECT_EQ(f.statement(), "");
    }
    EXPECT_EQ(units.results(), "");
  }
}

}  // namespace
