// The very robust covariance estimator: lagged products of the series, a
// vector autoregression fitted to them, its spectral density at zero and the
// delta method.
//
// Arithmetic: element operations in double precision, rounded to a Real when
// stored; matrix products accumulate each entry over the inner index in
// increasing order, rounding the running sum to a Real after each
// multiply-add.

#include "identification/robust.hpp"

#include <algorithm>
#include <cstdint>

#include "identification/arma_moments.hpp"
#include "identification/bartlett.hpp"
#include "identification/lagged_covariance.hpp"
#include "identification/statistics.hpp"
#include "identification/whittle.hpp"
#include "numerics/lu.hpp"
#include "numerics/matrix_helpers.hpp"
#include "numerics/matrix_product.hpp"
#include "numerics/worker_pool.hpp"
#include "runtime/format.hpp"

namespace ident {

namespace {

using Mat = rt::Matrix<Real>;

// Below this many products the lagged products are formed on the calling
// thread alone.
constexpr double kMinParallelTerms = double(1 << 18);

// omega = (I - A(1) - ... - A(p))^-1 S (I - ...)^-T for the coefficient
// matrices of `a` (p x d*d, lag by row) and the residual covariance s.
void long_run_covariance(rt::CRMat a, rt::CRMat s, rt::RMat omega) {
  const Integer p = a.rows(), d = s.rows();
  Mat m(d, d);
  num::identity_matrix(d, m);
  for (Integer k = 1; k <= p; ++k)
    for (Integer c = 1; c <= d; ++c)
      for (Integer r = 1; r <= d; ++r)
        m(r, c) = Real(double(m(r, c)) - a(a.row_lbound() + k - 1, a.col_lbound() + lag_column(r, c, d) - 1));
  Mat minv(d, d);
  num::matinv(m, minv);
  Mat ms(d, d);
  num::matmul(minv, s, ms);
  num::matmul(ms, num::transpose(minv), omega);
}

// omega = the mean of the outer products of the rows of y, divisor N.
void mean_outer_product(rt::CRMat y, rt::RMat omega) {
  detail::outer_product_sum(y, omega);
  const Integer n = y.rows();
  for (Integer j = 0; j < omega.cols(); ++j)
    for (Integer i = 0; i < omega.rows(); ++i) {
      Real& e = omega(omega.row_lbound() + i, omega.col_lbound() + j);
      e = Real(double(e) / n);
    }
}

}  // namespace

void covacfrob(rt::CRVec x, Integer& p, Integer rmax, rt::RMat covrho, rt::RVec rho, Integer critere) {
  const Integer n = x.size(), k = rho.size(), d = k + 1;
  const Integer rows = std::max(n - k, 0);
  const auto xv = [&](Integer t) { return x(x.lbound() + t - 1); };

  // Lagged products Y(t,h) = x(t) x(t+h), columns numbered by lag, their
  // column means (each term divided by N before it is added), then the
  // centred products Yc in the same storage; each column whole on one
  // worker, which is also the first to touch its memory.
  Mat y(rows, d, 1, 0, rt::unfilled);
  const auto columns = [&](std::int64_t h0, std::int64_t h1) {
    for (Integer h = Integer(h0); h < Integer(h1); ++h) {
      Real* col = &y.data()[std::ptrdiff_t(h) * rows];
      Real mean = 0.0f;
      for (Integer t = 1; t <= rows; ++t) {
        col[t - 1] = Real(double(xv(t)) * xv(t + h));
        mean = Real(double(mean) + double(col[t - 1]) / rows);
      }
      for (Integer t = 1; t <= rows; ++t) col[t - 1] = Real(double(col[t - 1]) - mean);
    }
  };
  if (double(rows) * d < kMinParallelTerms) {
    columns(0, d);
  } else {
    num::parallel_blocks(d, 1, num::worker_count(), columns);
  }

  // Order and fit of the vector autoregression, from one set of
  // cross-covariances; then its spectral density at zero.
  const detail::VarFit fit = detail::fit_chosen_order(y, rmax, critere);
  p = fit.order;
  if (p > rmax) rt::write_free(rt::Unit::console, "rmax trop petit");
  Mat omega(d, d, 0, 0);
  if (p > 0) {
    long_run_covariance(fit.a, fit.s, omega);
  } else {
    mean_outer_product(y, omega);
  }

  autocorvect(x, k, rho);
  const Real g0 = autocovemp(x, 0);
  Mat jac(k, d, 1, 0);
  jac.fill(0.0f);
  for (Integer h = 1; h <= k; ++h) {
    jac(h, 0) = Real(-double(rho(rho.lbound() + h - 1)) / g0);
    jac(h, h) = Real(1.0 / g0);
  }
  Mat t(d, k);
  num::matmul(omega, num::transpose(jac), t);
  num::matmul(jac, t, covrho);
}

void densspec0(rt::CRMat y, Integer p, rt::RMat omega) {
  const Integer d = y.cols();
  if (p > 0) {
    Mat a(p, d * d), s(d, d);
    whittle(y, a, s);
    long_run_covariance(a, s, omega);
  } else {
    mean_outer_product(y, omega);
  }
}

void autocorapprox(rt::CRVec x, rt::RVec rho) {
  const Integer n = x.size(), top = std::min(n / 2, 30);
  rt::Vector<Real> g(top + 1, 0);
  autocovariances(x, g);
  rt::Vector<Real> a(top);
  Integer ordre = 0;
  ordrear(n, g, a, ordre);
  Integer lagsuf = 0;
  autocorarma(a.section(1, ordre), rt::CRVec(), rho, lagsuf);
}

}  // namespace ident
