// Durbin-Levinson recursion on autocorrelations, its derivative and the
// delta-method covariance of the partial autocorrelations.
#include "identification/partial_autocorrelation.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "numerics/matrix_product.hpp"
#include "numerics/worker_pool.hpp"

namespace ident {

using rt::Integer;
using rt::Real;

namespace {

// Below this much work (K^3) the Jacobian's columns are formed on the
// calling thread alone.
constexpr double kMinParallelWork = double(1 << 18);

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
// only, D(k-1, ., m) and D(k, ., m). Column m of them (one rho(m)) needs no
// other column, only the recursion's coefficients phi(k-1, .) and its
// num, den and pkk at each order, which are computed first; the columns
// are then handed out whole to the workers when K is large.
void jacautocorpar(rt::CRVec rho_in, rt::RMat jac) {
  rt::CRVec rho = rho_in.with_lbound(1);
  const Integer K = rho.size();
  if (K == 0) return;
  // phi(k, 1..k) in column k.
  rt::Matrix<Real> phi(K, K);
  std::vector<Order> orders(std::size_t(K) + 1);
  phi(1, 1) = rho(1);
  for (Integer k = 2; k <= K; ++k) orders[std::size_t(k)] = durbin_levinson_step(rho, k, phi.column(k - 1), phi.column(k));
  rt::Matrix<Real> d_prev(K, K), d_cur(K, K);
  d_prev.fill(0.0f);
  d_cur.fill(0.0f);
  const auto column = [&](std::int64_t c) {
    const Integer m = Integer(c) + 1;
    Real* dp = d_prev.data() + std::ptrdiff_t(m - 1) * K - 1;  // dp[j] = D(., j, m), j from 1
    Real* dc = d_cur.data() + std::ptrdiff_t(m - 1) * K - 1;
    if (m == 1) dc[1] = 1.0f;
    jac(jac.row_lbound(), jac.col_lbound() + m - 1) = dc[1];
    for (Integer k = 2; k <= K; ++k) {
      std::swap(dp, dc);
      const Order& o = orders[std::size_t(k)];
      const Real* prev = phi.data() + std::ptrdiff_t(k - 2) * K - 1;  // prev[j] = phi(k-1, j)
      if (m <= k) {
        const double den2 = double(o.den) * o.den;
        double s_num = 0, s_den = 0;
        for (Integer j = 1; j <= k - 1; ++j) {
          s_num += Real(double(rho(k - j)) * dp[j]);
          s_den += Real(double(rho(j)) * dp[j]);
        }
        const Real dnum = Real(-s_num + (m == k ? 1.0 : 0.0) - (m < k ? double(prev[k - m]) : 0.0));
        const Real dden = Real(-s_den - (m < k ? double(prev[m]) : 0.0));
        dc[k] = Real((double(o.den) * dnum - double(o.num) * dden) / den2);
      } else {
        dc[k] = 0.0f;
      }
      for (Integer j = 1; j <= k - 1; ++j) dc[j] = Real(double(dp[j]) - double(o.pkk) * dp[k - j] - double(prev[k - j]) * dc[k]);
      jac(jac.row_lbound() + k - 1, jac.col_lbound() + m - 1) = dc[k];
    }
  };
  if (double(K) * K * K < kMinParallelWork) {
    for (Integer m = 0; m < K; ++m) column(m);
  } else {
    num::parallel_for(K, column);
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
