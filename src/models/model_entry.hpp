// The model-entry dialogue of the model library and its invertibility check.
//
// `saisiemodele` asks for an ARMA(p,q)-GARCH(P,Q) model: its questions go to
// the console, every answer is read from the model-entry channel (unit 7,
// which the caller connects), and the summary of the model goes to the
// results file. It fills the library's four module arrays `a`, `b`, `alpha`
// and `beta` (see `model_arrays`), which a caller hands on to
// `ecrproprietes` together with the four values the dialogue returns.
#pragma once

#include "models/garch_moments.hpp"
#include "runtime/array.hpp"

namespace models {

using rt::Integer;
using rt::Real;

// A vector that is allocated at most once per process, unallocated at first.
// Unallocated, its views are empty.
class AllocatableVector {
 public:
  bool allocated() const { return allocated_; }
  // Allocates n elements numbered from 1 (n <= 0 gives an empty vector),
  // holding the undefined value (NaN). Throws the run-time failure "An
  // allocatable array has already been allocated" when the vector is
  // allocated already.
  void allocate(Integer n);
  rt::RVec view() { return values_.view(); }
  rt::CRVec view() const { return values_.view(); }
  Real& operator()(Integer i) { return values_(i); }
  Integer size() const { return values_.size(); }

 private:
  friend void reset_model_arrays();
  bool allocated_ = false;
  rt::Vector<Real> values_;
};

// The module arrays: `a`(1..p), `b`(1..q) of the ARMA part, `alpha`(1..Q) and
// `beta`(1..P) of the GARCH part. Only `saisiemodele` writes them.
struct ModelArrays {
  AllocatableVector a;
  AllocatableVector b;
  AllocatableVector alpha;
  AllocatableVector beta;
};
ModelArrays& model_arrays();

// Returns the four module arrays to their unallocated state. Nothing in the
// library calls it: it lets tests hold several dialogues in one process.
void reset_model_arrays();

// The model-entry dialogue. Writes each question as a free-form line on the
// console and reads each answer with one free-form read from unit 7; checks
// p >= 0, q >= 0, K >= 1, kappa >= 1, omega > 0, Q >= 1, alpha(i) >= 0,
// P >= 0, beta(j) >= 0 in the order of the questions (a NaN passes every
// check); allocates `a`, `b`, `alpha`, `beta` in this order, each right after
// its order has passed its check; sets sigma = sqrt(omega / (1 - sum alpha -
// sum beta)) with the R of the moment routines (`one_minus_sums`), the rest
// in double precision (infinite or NaN when the sum reaches 1 or more);
// writes the summary of the model
// on the results file, roots of the two polynomials included.
//
// The four arguments are outputs only; they are set to 0 / NaN on entry, so
// an answer that is a null value or a slash leaves K at 0 (and so refused)
// and kappa, omega at NaN (and so accepted), and likewise 0 for p, q, P, Q.
//
// Stops the run early (one free-form line on the results file, then
// rt::stop with the one-blank stop text):
// the refused answers ("p doit etre positif ou nul", ..., "beta(  j ) doit
// etre >= 0") and a non-invertible AR or MA polynomial. Failures: a read on
// unit 7 that fails (end of input, an illegal value), and a second call in
// one process ("An allocatable array has already been allocated", raised when
// `a` is allocated, after "p=?" has been asked and checked).
void saisiemodele(Real& omega, Real& kappa, Integer& k, Real& sigma);

// The invertibility check of the two polynomials 1 - a(1) z - ... - a(p) z^p
// and 1 - b(1) z - ... - b(q) z^q, AR first. For each, trailing zero
// coefficients are dropped; an order left at 0 gives "yes" and no line;
// otherwise its roots (zroots with polishing) are written in one free-form
// line "racines du polynome AR:" (or MA) followed by the roots in increasing
// order of their real parts, and the flag is "yes" when the smallest modulus
// (each rounded to a Real) is strictly above 1, "no " otherwise (also NaN).
// zroots stops the run when it does not converge.
void racines(rt::CRVec a, rt::CRVec b, yesno& yes_ar, yesno& yes_ma);

}  // namespace models
