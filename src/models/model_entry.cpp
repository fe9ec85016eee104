/*
 * Runs the console dialogue that reads an ARMA-GARCH model from the model unit, stores its four
 * coefficient vectors in one process-wide set of allocatable arrays, and writes the model's
 * summary on the results file. Each answer is checked as soon as it is read, and a refused answer
 * ends the run through refuse. The summary finds the roots of the AR and MA polynomials through
 * racines and stops the run when either polynomial is not invertible, before the GARCH part is
 * written.
 */
#include "models/model_entry.hpp"

#include <cmath>

#include "identification/report.hpp"
#include "models/garch_moments.hpp"
#include "models/garch_state.hpp"
#include "numerics/element_types.hpp"
#include "numerics/poly_roots.hpp"
#include "runtime/failure.hpp"
#include "runtime/format.hpp"
#include "runtime/reader.hpp"

namespace models {

using rt::Unit;

namespace {

void empty_line() { rt::write_free(Unit::results); }

// Writes the one-line message on the results file and stops.
[[noreturn]] void refuse(const std::vector<rt::Item>& message) {
  rt::write_free_items(Unit::results, message);
  // The attribute needs rt::stop not to return, so a caller whose check fails never reaches the
  // allocation or read that follows it.
  rt::stop(" ");
}

Integer ask_integer(const std::vector<rt::Item>& question, Integer& answer) {
  rt::write_free_items(Unit::console, question);
  // The question goes to the console but the answer comes from the model unit, and the value read
  // is also returned so the caller can test it in the same expression that asks.
  rt::read_integer(Unit::model, answer);
  return answer;
}

Real ask_real(const std::vector<rt::Item>& question, Real& answer) {
  rt::write_free_items(Unit::console, question);
  rt::read_real(Unit::model, answer);
  return answer;
}

// Appends the terms sign * c(i), `name`, "-", i, ")" for i = 1..size(c).
void append_terms(std::vector<rt::Item>& items, float sign, rt::CRVec c, const char* name) {
  for (Integer i = 1; i <= c.size(); ++i) {
    // The sign is applied in double and the product rounded to a Real: with sign -1 and a(1) = 0.5
    // the term reads -0.500 X(t-1), the form of the left-hand side.
    for (rt::Item& item : rt::make_items(Real(double(sign) * c(i)), name, "-", i, ")")) items.push_back(std::move(item));
  }
}

// The side of the ARMA equation: `lead`, then the terms -c(i) `name`(t-i).
void write_arma_side(const char* lead, const char* name, rt::CRVec c) {
  std::vector<rt::Item> items{rt::make_item(lead)};
  append_terms(items, -1.0f, c, name);
  rt::write_fixed(Unit::results, "(10x,a5,10(sp,f6.3,a4,a1,ss,i1,a1)) ", items);
}

void write_garch_equation(Real omega, rt::CRVec alpha, rt::CRVec beta) {
  std::vector<rt::Item> items = rt::make_items("h(t)=", omega);
  append_terms(items, 1.0f, alpha, "Z^2(t");
  rt::write_fixed(Unit::results, "(10x,a5,sp,f6.3,10(sp,f6.3,a5,a1,ss,i1,a1)) ", items);
  items.clear();
  append_terms(items, 1.0f, beta, " h(t");
  rt::write_fixed(Unit::results, "(15x,10(sp,f6.3,a4,a1,ss,i1,a1))", items);
}

void write_summary(Real omega, Real kappa, Real sigma) {
  ModelArrays& m = model_arrays();
  const std::string r50 = ident::rule(50);
  empty_line();
  empty_line();
  rt::write_free(Unit::results, r50);
  rt::write_free(Unit::results, "            Modele ARMA-GARCH                     ");
  rt::write_free(Unit::results, r50);
  empty_line();
  empty_line();
  rt::write_free(Unit::results, "                 Paramètres ARMA");
  empty_line();
  empty_line();
  write_arma_side(" X(t)", " X(t", m.a.view());
  write_arma_side("=Z(t)", " Z(t", m.b.view());
  empty_line();
  rt::write_free(Unit::results, "La variance de Z(t) vaut", Real(double(sigma) * sigma));
  empty_line();

  yesno yes_ar = kNo, yes_ma = kNo;
  racines(m.a.view(), m.b.view(), yes_ar, yes_ma);
  // The AR flag is tested before the MA flag, so a model with both polynomials non-invertible is
  // refused with the AR message; by then both root lines are already written.
  if (!is_yes(yes_ar)) refuse(rt::make_items("le polynome AR n'est pas inversible "));
  if (!is_yes(yes_ma)) refuse(rt::make_items("le polynome MA n'est pas inversible "));

  empty_line();
  empty_line();
  rt::write_free(Unit::results, "                  Paramètres GARCH");
  empty_line();
  rt::write_free(Unit::results,
                 " Z(t)=h(t)^{1/2}eta(t),   eta(t) iid,  Ee(t)=Ee(t)^3=0,   Ee(t)^2=1,    Ee(t)^4=", kappa);
  empty_line();
  write_garch_equation(omega, m.alpha.view(), m.beta.view());
}

// The effective order of a polynomial 1 - c(1) z - ... - c(p) z^p: the
// position of its last non-zero coefficient (0 when there is none).
Integer effective_order(rt::CRVec c) {
  Integer order = c.size();
  while (order > 0 && c(order) == 0.0f) --order;
  return order;
}

// One side of racines: the root line and the flag.
yesno check_roots(rt::CRVec c, const char* label) {
  const Integer order = effective_order(c);
  // A polynomial reduced to the constant 1 has no root and counts as invertible, with no line
  // written.
  if (order == 0) return kYes;
  rt::Vector<rt::Complex> coefs(rt::extent(order + 1LL));
  // coefs(k+1) holds the coefficient of z^k, lowest degree first, so the constant term 1 goes
  // first.
  coefs(1) = rt::Complex(1.0f, 0.0f);
  // The negation of c(k) + 0i: its imaginary part is a negative zero.
  for (Integer k = 1; k <= order; ++k) coefs(k + 1) = -rt::Complex(c(k), 0.0f);
  rt::Vector<rt::Complex> roots(order);
  num::zroots(coefs, roots, 1);

  std::vector<rt::Item> line{rt::make_item(label)};
  Real smallest = 0;
  for (Integer k = 1; k <= order; ++k) {
    line.push_back(rt::make_item(roots(k)));
    const Real modulus = num::modulus(roots(k));
    // A NaN modulus makes the minimum NaN, and NaN is not above 1.
    if (k == 1 || modulus < smallest || std::isnan(modulus)) smallest = modulus;
  }
  rt::write_free_items(Unit::results, line);
  // Only roots strictly outside the unit circle pass; a modulus of exactly 1, as for c = (1),
  // gives no.
  return smallest > 1.0f ? kYes : kNo;
}

}  // namespace

void AllocatableVector::allocate(Integer n) {
  if (allocated_) throw rt::Failure(rt::kRunTimeErrorHeader, rt::kAlreadyAllocated, "");
  values_ = rt::Vector<Real>(n);
  allocated_ = true;
}

ModelArrays& model_arrays() {
  // A function-local static is built on first use, so the arrays exist before any caller reaches
  // them and are shared by every caller.
  static ModelArrays arrays;
  return arrays;
}

void reset_model_arrays() {
  for (AllocatableVector* v : {&model_arrays().a, &model_arrays().b, &model_arrays().alpha, &model_arrays().beta}) {
    v->allocated_ = false;
    v->values_ = rt::Vector<Real>();
  }
}

void saisiemodele(Real& omega, Real& kappa, Integer& k, Real& sigma) {
  ModelArrays& m = model_arrays();
  // The outputs are preset so that an answer the reader leaves unset keeps a known value: NaN for
  // the reals, which every ordered check passes, and 0 for k, which is refused.
  omega = kappa = sigma = rt::kUndefinedReal;
  k = 0;
  Integer p = 0, q = 0, garch_q = 0, garch_p = 0;

  rt::write_free(Unit::console, "Modele ARMA(p,q)");
  rt::write_free(Unit::console, "X(t)-a(1)X(t-1)-....-a(p)X(t-1)=Z(t)-b(1)-.......-b(q)Z(t-q)");
  if (ask_integer(rt::make_items("p=?"), p) < 0) refuse(rt::make_items("p doit etre positif ou nul"));
  // Each vector is allocated only after its order has passed the check, and its elements are read
  // straight into it through operator().
  m.a.allocate(p);
  for (Integer i = 1; i <= p; ++i) ask_real(rt::make_items("a(", i, ")=?"), m.a(i));
  if (ask_integer(rt::make_items("q=?"), q) < 0) refuse(rt::make_items("q doit etre positif ou nul"));
  m.b.allocate(q);
  for (Integer j = 1; j <= q; ++j) ask_real(rt::make_items("b(", j, ")=?"), m.b(j));
  if (ask_integer(rt::make_items("nombre d'autocorrélations a calculer ?"), k) < 1) {
    refuse(rt::make_items("ce nombre doit etre positif"));
  }

  rt::write_free(Unit::console, "Modele GARCH(P,Q)");
  rt::write_free(Unit::console, "Z(t)=h(t)^{1/2}e(t), e(t) bb iid centre reduit symetrique");
  rt::write_free(Unit::console, "h(t)=omega+alpha(1)*Z(t-1)^2+...+alpha(Q)*Z(t-Q)^2+beta(1)*h(t-1)+...+beta(P)*h(t-P)");
  // The real checks are ordered comparisons, which a NaN passes.
  if (ask_real(rt::make_items("Ee(t)^4=?"), kappa) < 1.0f) refuse(rt::make_items("ce nombre doit etre >=1"));
  if (ask_real(rt::make_items("omega=?"), omega) <= 0.0f) refuse(rt::make_items("ce nombre doit etre >0"));
  if (ask_integer(rt::make_items("Q="), garch_q) < 1) refuse(rt::make_items("Q doit etre > 0"));
  m.alpha.allocate(garch_q);
  for (Integer i = 1; i <= garch_q; ++i) {
    if (ask_real(rt::make_items("alpha(", i, ")=?"), m.alpha(i)) < 0.0f) {
      refuse(rt::make_items("alpha(", i, ") doit etre >= 0"));
    }
  }
  if (ask_integer(rt::make_items("P="), garch_p) < 0) refuse(rt::make_items("P doit etre >= 0"));
  m.beta.allocate(garch_p);
  for (Integer j = 1; j <= garch_p; ++j) {
    if (ask_real(rt::make_items("beta(", j, ")=?"), m.beta(j)) < 0.0f) {
      refuse(rt::make_items("beta(", j, ") doit etre >= 0"));
    }
  }

  // The R of the moment routines, so that sigma^2 is their mean of Z(t)^2. No
  // stationarity check: a sum of 1 gives an infinite sigma, above 1 a NaN.
  sigma = rt::to_real(std::sqrt(double(omega) / one_minus_sums(m.alpha.view(), m.beta.view())));
  write_summary(omega, kappa, sigma);
}

void racines(rt::CRVec a, rt::CRVec b, yesno& yes_ar, yesno& yes_ma) {
  yes_ar = check_roots(a, "racines du polynome AR:");
  yes_ma = check_roots(b, "racines du polynome MA:");
}

}  // namespace models
