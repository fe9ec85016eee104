#include "models/properties.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "identification/arma_moments.hpp"
#include "identification/partial_autocorrelation.hpp"
#include "identification/report.hpp"
#include "models/bartlett_garch.hpp"
#include "models/garch_moments.hpp"
#include "numerics/matrix_helpers.hpp"
#include "runtime/failure.hpp"
#include "runtime/format.hpp"

namespace models {

using rt::Unit;

namespace {

// The number of lags of the infinite forms, whatever K is.
constexpr Integer kInfiniteLags = 9;

void empty_lines(int count) {
  for (int i = 0; i < count; ++i) rt::write_free(Unit::results);
}

void line(const std::string& text) { rt::write_free(Unit::results, text); }

// The rule, the heading lines, the rule.
void framed(int rule_length, std::initializer_list<std::string> headings) {
  const std::string r = ident::rule(rule_length);
  line(r);
  for (const auto& h : headings) line(h);
  line(r);
}

const std::string& bartlett_heading() {
  static const std::string text = ident::padded(30, "Formule de bartlett generalisee", 35);
  return text;
}

// One infinite form: `lhs`, `rhs`, then w(i) `name` "-" i ")" for lags 1..9
// and "+...".
void write_infinite_form(const char* lhs, const char* rhs, const char* name, rt::CRVec w) {
  std::vector<rt::Item> items = rt::make_items(lhs, rhs);
  for (Integer i = 1; i <= kInfiniteLags; ++i) {
    auto term = rt::make_items(w(i), name, "-", i, ")");
    items.insert(items.end(), term.begin(), term.end());
  }
  items.push_back(rt::make_item("+..."));
  rt::write_fixed(Unit::results, "(1x,a5,a5,9(sp,f6.3,a4,a1,ss,i1,a1,1x),a4)", items);
}

// The values of v in `layout`, one item each.
void write_values(std::string_view layout, rt::CRVec v) {
  std::vector<rt::Item> items;
  for (Integer i = v.lbound(); i <= v.ubound(); ++i) items.push_back(rt::make_item(v(i)));
  rt::write_fixed(Unit::results, layout, items);
}

// A title line, then the values.
void write_function(const std::string& title, std::string_view layout, rt::CRVec v) {
  line(title);
  write_values(layout, v);
}

// The interval table of estimates e with covariance c: the column header,
// the four-blank line, the K rows, then the lower bounds, the estimates and
// the upper bounds as three records, each value followed by ",".
void write_intervals(rt::CRVec e, rt::CRMat c, Integer n) {
  line("Lag         borne inf            centre             borne sup");
  line("    ");
  ident::write_interval_rows(e, c, n);
  std::vector<rt::Item> lower, centre, upper;
  for (Integer h = 1; h <= e.size(); ++h) {
    const ident::Interval i = ident::interval95(e(h), c(h, h), n);
    for (auto [list, value] : {std::pair{&lower, i.lower}, std::pair{&centre, e(h)}, std::pair{&upper, i.upper}}) {
      list->push_back(rt::make_item(value));
      list->push_back(rt::make_item(","));
    }
  }
  for (const auto* list : {&lower, &centre, &upper}) rt::write_fixed(Unit::results, "(1x,40(2x,f7.3,a1))", *list);
}

// The ending when the fourth moment is not finite.
[[noreturn]] void no_fourth_moment(rt::CRVec alpha, rt::CRVec beta) {
  yesno second = kNo;
  statgarch(second, alpha, beta);
  line(is_yes(second) ? "Le bruit possede des moments à l'ordre 2 mais pas à l'ordre 4"
                      : "Le bruit ne possede pas de moments d'ordre 2");
  rt::stop(" ");
}

}  // namespace

void ecrproprietes(rt::CRVec a, rt::CRVec b, Real omega, rt::CRVec alpha, rt::CRVec beta, Real kappa, Integer k,
                   Real sigma, Integer n, Integer lagmax) {
  // The work storage is obtained before anything is written, so a K too
  // large for memory ends the run with the memory failure and nothing on the
  // results file. gamma(0..K) has K + 1 elements, which an Integer cannot
  // count when K is the largest Integer; that K could not get its K x K
  // matrices either, so it gets the same failure. So do ARMA orders whose
  // lags 0..max(p, q) an Integer cannot number.
  const Integer lags = rt::extent(k + 1LL);
  rt::extent(std::max(a.size(), b.size()) + 1LL);
  rt::Vector<Real> gamma(lags, 0), gamma2(lags, 0), rho(k), r(k), rho2(k);
  rt::Matrix<Real> covrho(k, k), covr(k, k);
  // psi, then pi, in the same storage.
  rt::Vector<Real> weights(kInfiniteLags + 1, 0);

  empty_lines(1);
  yesno fourth = kNo;
  mom4garch(fourth, alpha, beta, kappa);
  if (!is_yes(fourth)) no_fourth_moment(alpha, beta);

  line("Le bruit possede des moments d'ordre 4");
  empty_lines(2);
  framed(50, {ident::padded(12, "Ecritures AR et MA infini", 13)});
  empty_lines(3);

  ident::psiarma(weights, a, b);
  line("representation MA infinie :  ");
  write_infinite_form(" X(t)", "=Z(t)", " Z(t", weights.section(1, kInfiniteLags));
  empty_lines(1);
  ident::psiarma(weights, b, a);
  line("representation AR infinie :  ");
  write_infinite_form(" Z(t)", "=X(t)", " X(t", weights.section(1, kInfiniteLags));

  empty_lines(2);
  framed(96, {ident::padded(9, "Fonctions d'autocovariance, d'autocorrelation et d'autocorrelation partielle", 11)});
  empty_lines(2);

  Integer count = 0;

  ident::autocovarma(a, b, sigma, gamma, count);
  write_function("Fonction d'autocovariance de X:", "(1x,48(e9.2,1x))", gamma);
  empty_lines(1);
  ident::autocorarma(a, b, rho, count);
  write_function("Fonction d'autocorrelation de X:", "(1x,48(f7.3,1x))", rho);
  empty_lines(1);
  ident::calautocorpar(rho, r);
  write_function("Fonction d'autocorrelation partielle de X:", "(1x,48(f7.3,1x))", r);
  empty_lines(1);

  count = 0;
  autocov2(gamma2, omega, alpha, beta, kappa, count);
  write_function("Fonction d'autocovariance du carre du bruit:", "(1x,48(e9.2,1x))", gamma2);
  empty_lines(1);
  Real variance2 = rt::kUndefinedReal;  // not used
  autocor2(rho2, omega, alpha, beta, kappa, variance2, count);
  write_function("Fonction d'autocorrelation du carre du bruit:", "(1x,48(f7.3,1x))", rho2);
  empty_lines(1);
  ident::calautocorpar(rho2, r);
  write_function("Fonction d'autocorrelation partielle du carre du bruit:", "(1x,48(f7.3,1x))", r);
  empty_lines(3);

  framed(96, {ident::padded(15, "Matrice de variance asymptotique des autocorrelations empiriques", 17),
              bartlett_heading()});
  empty_lines(2);
  Integer lagsuf1 = 0, lagsuf2 = 0;
  bartlettgarch(a, b, omega, alpha, beta, kappa, covrho, lagmax, lagsuf1, lagsuf2);
  rt::write_free(Unit::results, "lagmax,lagsuf1,lagsuf2=", lagmax, lagsuf1, lagsuf2);
  num::print_matrix(covrho);

  empty_lines(2);
  framed(96, {ident::padded(15, "Intervalle de confiance a 95% pour les autocorrelations empiriques", 15),
              bartlett_heading()});
  empty_lines(2);
  if (n <= 0) {
    line("n doit etre >= 0");
    rt::stop(" ");
  }
  rt::write_free(Unit::results, "Pour une realisation de taille n= ", n);
  empty_lines(2);
  write_intervals(rho, covrho, n);

  empty_lines(2);
  framed(96, {ident::padded(9, "Intervalle de confiance a 95% pour les autocorrelations partielles empiriques", 10),
              bartlett_heading()});
  empty_lines(2);
  rt::write_free(Unit::results, "Pour une realisation de taille n= ", n);
  ident::covautocorpar(rho, covrho, r, covr);
  empty_lines(2);
  write_intervals(r, covr, n);
}

}  // namespace models
