/*
 * Builds the fixed French texts of the report and writes its two recurring kinds of section to the
 * results unit. interval_block hands out one of six blocks, each a rule length, its heading lines
 * and a column header. write_interval_block frames these with rules and blank lines, then calls
 * write_interval_rows, which turns each diagonal covariance element into a 95% interval through
 * interval95. corner_heading picks one of three titles, which write_corner_heading frames with a
 * 99-character rule.
 */
#include "identification/report.hpp"

#include <cmath>

#include "runtime/format.hpp"

namespace ident {

using rt::Real;

namespace {

const std::string kEstimation = "Estimation d'un intervalle de confiance à 95% pour les autocorrélations";
const std::string kEstimationPartial =
    "Estimation d'un intervalle de confiance à 95% pour les autocorrélations partielles";
const std::string kSquares = "des carrés des innovations";

// "Retard", blanks, "borne inf", blanks, the estimate's name, blanks, "borne sup".
std::string column_header(int b1, std::string_view name, int b2, int b3) {
  return "Retard" + std::string(b1, ' ') + "borne inf" + std::string(b2, ' ') + std::string(name) +
         std::string(b3, ' ') + "borne sup";
}

void empty_line() { rt::write_free(rt::Unit::results); }

}  // namespace

std::string padded(int lead, std::string_view text, int trail) {
  return std::string(lead, ' ') + std::string(text) + std::string(trail, ' ');
}

// For example rule(47) gives four blanks and 43 underscores, 47 characters in all.
std::string rule(int length) { return std::string(4, ' ') + std::string(length - 4, '_'); }

const IntervalBlock& interval_block(int number) {
  // Built once, on the first call; numbers 1..6 select blocks[0..5].
  static const IntervalBlock blocks[6] = {
      {96,
       {padded(12, kEstimation, 13), padded(30, "Formule de bartlett généralisée", 35),
        padded(12, "(pour modèle linéaire avec bruit différence de martingale symétrique)", 15)},
       column_header(11, "rho", 15, 15)},
      {99, {padded(9, kEstimationPartial, 8)}, column_header(11, "r", 16, 17)},
      {96,
       {padded(11, kEstimation, 14), padded(15, "par utilisation de la densité spectrale d'une approximation AR", 19),
        padded(31, "(pour modéle linéaire faible)", 36)},
       column_header(12, "rho", 15, 16)},
      {99, {padded(9, kEstimationPartial, 8)}, column_header(11, "r", 16, 16)},
      {96, {padded(11, kEstimation, 14), padded(36, kSquares, 34)}, column_header(9, "rho", 14, 16)},
      {99, {padded(9, kEstimationPartial, 8), padded(36, kSquares, 37)}, column_header(10, "r", 15, 16)},
  };
  return blocks[number - 1];
}

std::string corner_heading(int number) {
  switch (number) {
    case 1:
      return padded(22, "Estimation des ordres ARMA-Méthode du coin", 35);
    case 2:
      return padded(18, "Estimation des ordres ARMA-Méthode du coin", 39);
    // Any number other than 1 or 2 gives the GARCH heading.
    default:
      return padded(38, "Estimation des ordres GARCH", 34);
  }
}

void write_interval_block(const IntervalBlock& block, rt::CRVec estimate, rt::CRMat cov, Integer n) {
  const std::string r = rule(block.rule_length);
  empty_line();
  empty_line();
  rt::write_free(rt::Unit::results, r);
  for (const auto& h : block.headings) rt::write_free(rt::Unit::results, h);
  rt::write_free(rt::Unit::results, r);
  empty_line();
  empty_line();
  rt::write_free(rt::Unit::results, block.column_header);
  // The rows that follow are preceded by a record of only four blanks.
  rt::write_free(rt::Unit::results, "    ");
  write_interval_rows(estimate, cov, n);
}

Interval interval95(Real e, Real c, Integer n) {
  const Real z = 1.96f;
  // z holds the Real nearest 1.96, widened to double, so the factor is not exactly 1.96. Example:
  // e = 0.2, c = 1, n = 100 gives a half width of about 0.196, so the interval is about [0.004,
  // 0.396].
  const double half = double(z) * std::sqrt(double(c) / double(n));
  return {rt::to_real(double(e) - half), rt::to_real(double(e) + half)};
}

void write_interval_rows(rt::CRVec estimate, rt::CRMat cov, Integer n) {
  // The size of estimate sets the number of rows, and only cov's diagonal up to that size is read.
  for (Integer h = 1; h <= estimate.size(); ++h) {
    const Real e = estimate(h);
    const Interval i = interval95(e, cov(h, h), n);
    rt::write_fixed(rt::Unit::results, "(1x,i2,15x,f7.3,15x,f7.3,15x,f7.3)", {h, i.lower, e, i.upper});
  }
}

void write_corner_heading(const std::string& heading) {
  const std::string r = rule(99);
  empty_line();
  empty_line();
  rt::write_free(rt::Unit::results, r);
  rt::write_free(rt::Unit::results, heading);
  rt::write_free(rt::Unit::results, r);
  empty_line();
}

}  // namespace ident
