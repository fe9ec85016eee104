// AR approximation, Bartlett matrices and the generalised Bartlett estimator.
#include "identification/bartlett.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "identification/arma_moments.hpp"
#include "identification/statistics.hpp"
#include "numerics/worker_pool.hpp"
#include "runtime/format.hpp"

namespace ident {

namespace {

// innov(t) = x(t) - sum_{i=1..ordre} a(i) x(t-i) for t = ordre+1..n, each
// product rounded to a Real before the double-precision sum.
void ar_innovations(rt::CRVec x, rt::CRVec a, Integer ordre, rt::RVec innov) {
  const Integer n = x.size();
  for (Integer t = ordre + 1; t <= n; ++t) {
    double sum = 0;
    for (Integer i = 1; i <= ordre; ++i) sum += Real(double(a(i)) * x(t - i));
    innov(t) = Real(double(x(t)) - sum);
  }
}

// Adds one term to an element accumulated in place, rounding after the term.
inline void add_term(Real& e, double term) { e = Real(double(e) + term); }

// Below this many terms a Bartlett matrix is summed on the calling thread.
constexpr double kMinParallelTerms = double(1 << 18);

// Runs row(i) for i = 1..K, each row of the upper triangle (and its mirror
// column) whole in one call: one row after another, or handed out to the
// workers one row at a time when the K x K matrix of sums over 2P+1 lags is
// large enough to pay for it.
void over_rows(Integer K, Integer P, const std::function<void(Integer)>& row) {
  if (double(K) * K * (2.0 * P + 1) < kMinParallelTerms) {
    for (Integer i = 1; i <= K; ++i) row(i);
    return;
  }
  num::parallel_for(K, [&](std::int64_t i) { row(Integer(i) + 1); });
}

}  // namespace

void bartlett_sum(rt::CRVec r_in, Integer range, rt::RMat w) {
  rt::CRVec r0 = r_in.with_lbound(0);
  // Lags are formed in a wider type: k + j and k - j - i leave the Integer
  // range for a range near it, though the terms they index stay inside.
  auto r = [&](long long m) { return double(r0(static_cast<Integer>(std::abs(m)))); };
  const Integer P = range;
  const Integer K = w.rows();
  over_rows(K, P, [&](Integer i) {
    for (Integer j = i; j <= K; ++j) {
      Real& e = w(i, j);
      e = 0.0f;
      const double ri = r(i), rj = r(j);
      for (long long k = -static_cast<long long>(P); k <= P; ++k) {
        const double rk = r(k);
        add_term(e, 2.0 * rk * rk * ri * rj);
        if (k + j <= P) add_term(e, -2.0 * rk * ri * r(k + j));
        if (k + i <= P) add_term(e, -2.0 * rk * rj * r(k + i));
        if (k + j - i >= -P && k + j - i <= P) add_term(e, rk * r(k + j - i));
        if (k - j - i >= -P) add_term(e, rk * r(k - j - i));
      }
      w(j, i) = e;
    }
  });
}

void weighted_bartlett_sum(rt::CRVec h_in, rt::CRVec l_in, Integer range, Integer bound, rt::RMat w) {
  rt::CRVec h0 = h_in.with_lbound(0);
  rt::CRVec l0 = l_in.with_lbound(0);
  auto h = [&](long long m) { return double(h0(static_cast<Integer>(std::abs(m)))); };
  const Integer P = range;
  const Integer U = bound;
  const Integer K = w.rows();
  over_rows(K, P, [&](Integer i) {
    for (Integer j = i; j <= K; ++j) {
      Real& e = w(i, j);
      e = 0.0f;
      const double hi = h(i), hj = h(j);
      for (long long k = -static_cast<long long>(P); k <= P; ++k) {
        const double lk = l0(static_cast<Integer>(std::abs(k)));
        const double hk = h(k);
        add_term(e, lk * (2.0 * hk * hk * hi * hj));
        if (k + j <= U) add_term(e, lk * (-2.0 * hk * hi * h(k + j)));
        if (k + i <= U) add_term(e, lk * (-2.0 * hk * hj * h(k + i)));
        if (k + i <= U && k + j <= U) add_term(e, lk * (h(k + i) * h(k + j)));
        if (k + i <= U && k - j >= -U) add_term(e, lk * (h(k + i) * h(k - j)));
      }
      w(j, i) = e;
    }
  });
}

// Only the coefficients of the previous order are kept: order k reads
// nothing older. An empty g (no lag 0) gives order 0.
void ordrear(Integer n_series, rt::CRVec g_in, rt::RVec a_in, Integer& ordre) {
  rt::CRVec g = g_in.with_lbound(0);
  rt::RVec a = a_in.with_lbound(1);
  ordre = 0;
  const Integer M = g.size() - 1;
  if (M < 0) return;
  const double n = n_series;
  const double log_n = std::log(n);

  Real best = Real(std::log(double(g(0))));
  if (M < 1) return;

  rt::Vector<Real> prev(M), cur(M);
  cur(1) = Real(double(g(1)) / g(0));
  Real v = Real(double(g(0)) * (1.0 - double(cur(1)) * cur(1)));
  Real crit = Real(std::log(double(v)) + log_n / n);
  if (crit < best) {
    best = crit;
    ordre = 1;
    a(1) = cur(1);
  }
  for (Integer k = 2; k <= M; ++k) {
    std::swap(prev, cur);
    double sum = 0;
    for (Integer j = 1; j <= k - 1; ++j) sum += Real(double(prev(j)) * g(k - j));
    const Real pkk = Real((double(g(k)) - sum) / v);
    for (Integer j = 1; j <= k - 1; ++j) cur(j) = Real(double(prev(j)) - double(pkk) * prev(k - j));
    cur(k) = pkk;
    v = Real((1.0 - double(pkk) * pkk) * v);
    crit = Real(std::log(double(v)) + k * log_n / n);
    if (crit < best) {
      best = crit;
      ordre = k;
      for (Integer j = 1; j <= k; ++j) a(j) = cur(j);
    }
  }
}

void bartlettarma(rt::CRVec a, rt::CRVec b, rt::RMat w, rt::RVec rhomod_in, Integer& lagsuf) {
  rt::RVec rhomod = rhomod_in.with_lbound(0);
  const Integer L = rhomod.size() - 1;
  const Integer K = w.rows();
  autocorarma(a, b, rhomod.section(1, L), lagsuf);
  if (L >= 0) rhomod(0) = 1.0f;
  if (L < K) {
    rt::write_free(rt::Unit::results, "lagmax trop petit:  lagmax,lag", L, K);
    return;
  }
  bartlett_sum(rhomod, std::min(L, lagsuf), w);
}

void approxar(rt::CRVec x_in, rt::CRVec gx, rt::RMat b, Integer lagmax, Integer& ordre, rt::RVec innov,
              rt::RVec rhomod, Integer& lagsuf) {
  rt::CRVec x = x_in.with_lbound(1);
  rt::Vector<Real> a(std::max(gx.size() - 1, 0));
  ordrear(x.size(), gx, a, ordre);
  bartlettarma(a.section(1, ordre), rt::CRVec(), b, rhomod, lagsuf);
  // The innovations do not depend on lagmax: they are computed after the
  // warning as well, since the rest of the analysis reads them.
  if (lagsuf > lagmax) rt::write_free(rt::Unit::results, "Il Faudrait prendre lagmax>", lagsuf);
  ar_innovations(x, a, ordre, innov.with_lbound(1));
}

void bartlettgen(rt::CRVec x_in, rt::RMat v, rt::RVec rho_in, Integer lagmax, Integer ordremax, Integer& ordre,
                 Integer& s, rt::RVec innov_in, Integer methode) {
  rt::CRVec x = x_in.with_lbound(1);
  rt::RVec rho = rho_in.with_lbound(1);
  rt::RVec innov = innov_in.with_lbound(1);
  const Integer n = x.size();
  const Integer K = v.rows();
  if (ordremax >= n) {
    rt::write_free(rt::Unit::results, "ordremax trop grand: ordremax,n=", ordremax, n);
    return;
  }

  rt::Vector<Real> gx(ordremax + 1, 0);
  autocovariances(x, gx);
  rt::Matrix<Real> bmat(K, K);
  rt::Vector<Real> h(lagmax + 1, 0);
  Integer lagsuf = 0;
  approxar(x, gx, bmat, lagmax, ordre, innov, h, lagsuf);

  autocorrelations(x, rho.section(1, K));

  if (ordremax >= n - ordre + 1) {
    rt::write_free(rt::Unit::results, "ordremax trop grand: ordremax,n-ordre+1=", ordremax, n - ordre + 1);
    return;
  }
  if (methode == 1) {
    for (Integer j = 1; j <= K; ++j)
      for (Integer i = 1; i <= K; ++i) v(i, j) = bmat(i, j);
    s = 0;
    return;
  }

  // The AR fitted to the squared innovations gives the weights of the
  // fourth-order term; kappa_e scales it.
  const Integer ne = n - ordre;
  rt::Vector<Real> e2(ne);
  for (Integer t = 1; t <= ne; ++t) e2(t) = Real(double(innov(ordre + t)) * innov(ordre + t));
  rt::Vector<Real> g2(ordremax + 1, 0);
  autocovariances(e2, g2);
  rt::Vector<Real> a2(std::max(ordremax, 0));
  ordrear(ne, g2, a2, s);
  const Real ge0 = autocovemp(innov.section(ordre + 1, n), 0);
  const Real kappa = Real(double(g2(0)) / (double(ge0) * ge0));

  if (lagmax < K) {
    rt::write_free(rt::Unit::results, "lagmax trop petit:  lagmax,lag", lagmax, K);
    return;
  }
  rt::Vector<Real> l(lagmax + 1, 0);
  Integer lagsuf_l = 0;
  autocorarma(a2.section(1, s), rt::CRVec(), l.section(1, lagmax), lagsuf_l);
  if (lagsuf_l > lagmax) {
    rt::write_free(rt::Unit::results, "Il faudrait prendre lagmax>", lagsuf_l);
    return;
  }
  l(0) = 1.0f;
  weighted_bartlett_sum(h, l, std::min(lagmax, lagsuf_l), lagmax, v);
  for (Integer j = 1; j <= K; ++j)
    for (Integer i = 1; i <= K; ++i) v(i, j) = Real(double(kappa) * v(i, j) + bmat(i, j));
}

void residusar(rt::CRVec x_in, rt::RMat b, Integer lagmax, Integer ordremax, Integer& ordre, rt::RVec innov_in,
               Integer& lagsuf) {
  rt::CRVec x = x_in.with_lbound(1);
  rt::RVec innov = innov_in.with_lbound(1);
  const Integer n = x.size();
  if (ordremax >= n) {
    rt::write_free(rt::Unit::results, "ordremax trop grand: ordremax,n=", ordremax, n);
    return;
  }
  rt::Vector<Real> g(ordremax + 1, 0);
  autocovariances(x, g);
  rt::Vector<Real> a(std::max(ordremax, 0));
  ordrear(n, g, a, ordre);
  rt::Vector<Real> h(lagmax + 1, 0);
  bartlettarma(a.section(1, ordre), rt::CRVec(), b, h, lagsuf);
  ar_innovations(x, a, ordre, innov);
  double sum = 0;
  for (Integer t = ordre + 1; t <= n; ++t) sum += double(innov(t)) * innov(t);
  rt::write_free(rt::Unit::results, "moyenne des carres des residus=", Real(sum / (n - ordre)));
}

void bartlettemp(rt::CRVec x, rt::RMat w, Integer lagmax) {
  const Integer K = w.rows();
  rt::Vector<Real> r(lagmax + 1, 0);
  if (lagmax >= 0) r(0) = 1.0f;
  autocorvect(x, lagmax, r.section(1, lagmax));
  if (lagmax < K) {
    rt::write_free(rt::Unit::results, "lagmax trop petit:  lagmax,lag", lagmax, K);
    return;
  }
  bartlett_sum(r, lagmax, w);
}

}  // namespace ident
