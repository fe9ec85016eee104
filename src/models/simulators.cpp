/*
 * Generates simulated series. filtarma runs the ARMA recursion over a given noise. simar and
 * simgarch draw their own noise, compute a fixed burn-in and then copy out only the later values.
 * simmodele feeds simgarch's output into filtarma. simmarkov walks a finite chain, with next_state
 * picking each successor from one uniform draw. Every routine renumbers its views from 1, the
 * chain output from -49, so the loops index as in the model formulas, and every copy-out stops at
 * the caller's extent.
 */
#include "models/simulators.hpp"

#include <algorithm>
#include <cmath>

#include "models/random_variates.hpp"

namespace models {

namespace {

// Leading GARCH values computed and then skipped: Z(i) takes eps(kGarchBurn + i), so for n = 3 the
// recursion runs to t = 5003 and Z receives eps(5001..5003).
constexpr Integer kGarchBurn = 5000;
// Leading AR values computed and skipped in the same way: X(i) takes Y(kArBurn + i).
constexpr Integer kArBurn = 500;
// First index of the stored chain, so X holds 50 burn-in states at -49..0 before X(1).
constexpr Integer kMarkovFirst = -49;

// The state that draw u selects from the probabilities prob(1..S): the first
// k with u < prob(1) + ... + prob(k), summed as Reals; S when none.
// Probabilities beyond the extent of prob count as 0.
Integer next_state(Real u, rt::CRVec prob, Integer S) {
  // Only probabilities that exist are summed; with S = 3 and prob of size 2, a u at or above their
  // total falls through to S.
  const Integer last = std::min(S, prob.size());
  Real c = 0.0f;
  for (Integer k = 1; k <= last; ++k) {
    // The sum is rounded to a Real after each addition; with prob = (0.2, 0.5, 0.3) and u = 0.6, c
    // goes 0.2 then 0.7, and state 2 is returned.
    c = Real(double(c) + prob(k));
    if (u < c) return k;
  }
  // Reached when u is not below the whole rounded sum, or when S < 1 skips the loop entirely.
  return S;
}

}  // namespace

void filtarma(rt::CRVec a_in, rt::CRVec b_in, Real sigma, Real mu, rt::CRVec e_in, rt::RVec X_in) {
  // Renumbering from 1 lets a(i), e(t - j) and X(t - i) index as in the model, whatever the
  // caller's bounds.
  const rt::CRVec a = a_in.with_lbound(1), b = b_in.with_lbound(1), e = e_in.with_lbound(1);
  const rt::RVec X = X_in.with_lbound(1);
  // N is bounded by e as well as by X, so e(t) is never read past its end.
  const Integer p = a.size(), q = b.size(), N = std::min(X.size(), e.size());
  for (Integer t = 1; t <= N; ++t) {
    Real x = Real(double(sigma) * e(t));
    // Capping i at t - 1 treats X before t = 1 as zero; X(t - i) does not yet contain mu, because
    // mu is added only after the loop.
    for (Integer i = 1; i <= std::min(p, t - 1); ++i) x = Real(double(x) + double(a(i)) * X(t - i));
    for (Integer j = 1; j <= std::min(q, t - 1); ++j) x = Real(double(x) - double(b(j)) * sigma * e(t - j));
    X(t) = x;
  }
  // Adding mu here keeps the recursion on the centred series; added inside, mu would be fed back
  // through the a(i) terms.
  for (Integer t = 1; t <= N; ++t) X(t) = Real(double(X(t)) + mu);
}

void simgarch(rt::RVec Z_in, Real omega, rt::CRVec alpha_in, rt::CRVec beta_in, Integer flag, Integer n) {
  const rt::CRVec alpha = alpha_in.with_lbound(1), beta = beta_in.with_lbound(1);
  const rt::RVec Z = Z_in.with_lbound(1);
  // The sum n + 5000 is formed in long long before rt::extent turns it into an extent.
  const Integer Q = alpha.size(), P = beta.size(), N = rt::extent(static_cast<long long>(n) + kGarchBurn);
  rt::Vector<Real> e(N), h(N), eps(N);
  // All N noise values are filled in one call, before the recursion starts.
  tirbruit(e, flag, N);
  for (Integer t = 1; t <= N; ++t) {
    double s = omega;
    // The min keeps eps(t - i) with t - i < 1 from being read, so h(1) = omega.
    for (Integer i = 1; i <= std::min(Q, t - 1); ++i) s += double(alpha(i)) * eps(t - i) * eps(t - i);
    for (Integer j = 1; j <= std::min(P, t - 1); ++j) s += double(beta(j)) * h(t - j);
    h(t) = Real(s);
    // h(t) is rounded to a Real before its square root is taken.
    eps(t) = Real(std::sqrt(double(h(t))) * e(t));
  }
  // Copies at most size(Z) values: with n = 2 and size(Z) = 5, Z(1..2) are set and Z(3..5) are
  // untouched.
  for (Integer i = 1; i <= std::min(n, Z.size()); ++i) Z(i) = eps(kGarchBurn + i);
}

void simar(rt::RVec X_in, rt::CRVec a_in, Integer n) {
  const rt::CRVec a = a_in.with_lbound(1);
  const rt::RVec X = X_in.with_lbound(1);
  const Integer p = a.size(), N = rt::extent(static_cast<long long>(n) + kArBurn);
  rt::Vector<Real> e(N), Y(N);
  for (Integer t = 1; t <= N; ++t) {
    // One tirnorm per step, so the path consumes n + 500 normal draws in order.
    e(t) = tirnorm();
    double s = e(t);
    for (Integer i = 1; i <= std::min(p, t - 1); ++i) s += double(a(i)) * Y(t - i);
    Y(t) = Real(s);
  }
  for (Integer i = 1; i <= std::min(n, X.size()); ++i) X(i) = Y(kArBurn + i);
}

void simmodele(rt::CRVec a, rt::CRVec b, Real omega, rt::CRVec alpha, rt::CRVec beta, Real /*kappa*/,
               Integer nburn, Integer n, rt::RVec X_in) {
  const rt::RVec X = X_in.with_lbound(1);
  const Integer N = rt::extent(static_cast<long long>(nburn) + n);
  rt::Vector<Real> Z(N), Y(N);
  // Flag 0 gives drawn noise; simgarch drops its own 5000 values before filling Z(1..N).
  simgarch(Z, omega, alpha, beta, 0, N);
  // With sigma 1 and mu 0, Z is neither rescaled nor shifted.
  filtarma(a, b, 1.0f, 0.0f, Z, Y);
  // With nburn = -2 and n = 5, N = 3: i = 1 and 2 give indexes -1 and 0 and receive 0, while i =
  // 3..5 take Y(1..3).
  for (Integer i = 1; i <= std::min(n, X.size()); ++i) X(i) = nburn + i >= 1 ? Y(nburn + i) : 0.0f;
}

void simmarkov(rt::CRMat P_in, rt::CRVec pi0_in, Integer S, Integer n, rt::IVec X_in) {
  const rt::CRMat P = P_in.with_lbounds(1, 1);
  const rt::CRVec pi0 = pi0_in.with_lbound(1);
  const rt::IVec X = X_in.with_lbound(kMarkovFirst);
  // store ignores times outside X, so a short X still uses one draw per step but keeps only the
  // states it can hold.
  auto store = [&X](Integer t, Integer state) {
    if (t >= X.lbound() && t <= X.ubound()) X(t) = state;
  };
  // The first draw picks the initial state from pi0; this state is stored at -49.
  Integer state = next_state(uniform(), pi0, S);
  store(kMarkovFirst, state);
  // t is long long so ++t cannot overflow when n is the largest Integer.
  for (long long t = kMarkovFirst + 1; t <= n; ++t) {  // n may be the largest Integer
    const Real u = uniform();
    // The uniform is drawn before the state is checked, so a state without a row still uses one
    // draw and is followed by S.
    state = state >= 1 && state <= P.rows() ? next_state(u, P.row(state), S) : S;
    store(static_cast<Integer>(t), state);
  }
}

}  // namespace models
