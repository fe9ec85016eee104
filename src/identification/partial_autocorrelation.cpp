// Durbin-Levinson recursion on autocorrelations, its derivative and the
// delta-method covariance of the partial autocorrelations.
#include "identification/partial_autocorrelation.hpp"

#include <utility>

#include "numerics/matrix_product.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

namespace {

struct Order {
  Real num;  // rho(k) - sum phi(k-1,j) rho(k-j)
  Real den;  // 1 - sum phi(k-1,j) rho(j)
  Real pkk;  // phi(k,k) = num / den
};

// One order of the recursion: from prev = phi(k-1, 1..k-1) it fills
// cur = phi(k, 1..k). Each product of the sums is rounded to a Real before
// the double-precision sum.
Order durbin_levinson_step(rt::CRVec rho, Integer k, rt::CRVec prev, rt::RVec cur) {
  double s_num = 0, s_den = 0;
  for (Integer j = 1; j <= k - 1; ++j) {
    s_num += Real(double(prev(j)) * rho(k - j));
    s_den += Real(double(prev(j)) * rho(j));
  }
  Order o;
  o.num = Real(double(rho(k)) - s_num);
  o.den = Real(1.0 - s_den);
  o.pkk = Real(double(o.num) / o.den);
  for (Integer j = 1; j <= k - 1; ++j) cur(j) = Real(double(prev(j)) - double(o.pkk) * prev(k - j));
  cur(k) = o.pkk;
  return o;
}

}  // namespace

void autocorpar(rt::CRVec rho_in, rt::RVec r_in) {
  rt::CRVec rho = rho_in.with_lbound(1);
  rt::RVec r = r_in.with_lbound(1);
  const Integer h = r.size();
  if (h == 0) return;
  rt::Vector<Real> prev(h), cur(h);
  cur(1) = rho(1);
  r(1) = rho(1);
  for (Integer k = 2; k <= h; ++k) {
    std::swap(prev, cur);
    r(k) = durbin_levinson_step(rho, k, prev, cur).pkk;
  }
}

// The derivatives D(k,j,m) = d phi(k,j) / d rho(m) are kept for two orders
// only, d_prev(j, m) for order k-1 and d_cur(j, m) for order k.
void jacautocorpar(rt::CRVec rho_in, rt::RMat jac) {
  rt::CRVec rho = rho_in.with_lbound(1);
  const Integer K = rho.size();
  if (K == 0) return;
  rt::Vector<Real> prev(K), cur(K);
  rt::Matrix<Real> d_prev(K, K), d_cur(K, K);
  d_prev.fill(0.0f);
  d_cur.fill(0.0f);
  cur(1) = rho(1);
  d_cur(1, 1) = 1.0f;
  for (Integer m = 1; m <= K; ++m) jac(1, m) = d_cur(1, m);

  for (Integer k = 2; k <= K; ++k) {
    std::swap(prev, cur);
    std::swap(d_prev, d_cur);
    const Order o = durbin_levinson_step(rho, k, prev, cur);
    const double den2 = double(o.den) * o.den;
    for (Integer m = 1; m <= k; ++m) {
      double s_num = 0, s_den = 0;
      for (Integer j = 1; j <= k - 1; ++j) {
        s_num += Real(double(rho(k - j)) * d_prev(j, m));
        s_den += Real(double(rho(j)) * d_prev(j, m));
      }
      const Real dnum = Real(-s_num + (m == k ? 1.0 : 0.0) - (m < k ? double(prev(k - m)) : 0.0));
      const Real dden = Real(-s_den - (m < k ? double(prev(m)) : 0.0));
      d_cur(k, m) = Real((double(o.den) * dnum - double(o.num) * dden) / den2);
    }
    for (Integer m = k + 1; m <= K; ++m) d_cur(k, m) = 0.0f;
    for (Integer j = 1; j <= k - 1; ++j)
      for (Integer m = 1; m <= K; ++m)
        d_cur(j, m) =
            Real(double(d_prev(j, m)) - double(o.pkk) * d_prev(k - j, m) - double(prev(k - j)) * d_cur(k, m));
    for (Integer m = 1; m <= K; ++m) jac(k, m) = d_cur(k, m);
  }
}

void covautocorpar(rt::CRVec rho_in, rt::CRMat covrho, rt::RVec r, rt::RMat covr) {
  rt::CRVec rho = rho_in.with_lbound(1);
  const Integer K = rho.size();
  if (K == 0) return;
  autocorpar(rho, r.with_lbound(1).section(1, K));
  rt::Matrix<Real> jac(K, K), t(K, K);
  jacautocorpar(rho, jac);
  num::matmul(covrho, num::transpose(jac), t);
  num::matmul(jac, t, covr);
}

void calautocorpar(rt::CRVec rho_in, rt::RVec r) {
  rt::CRVec rho = rho_in.with_lbound(1);
  autocorpar(rho, r.with_lbound(1).section(1, rho.size()));
}

}  // namespace ident
