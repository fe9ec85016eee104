// Whittle's multivariate recursion, the order choice by AIC or BIC, and the
// cross-covariance matrices it starts from.
//
// Arithmetic: element operations in double precision, rounded to a Real when
// stored; a matrix product accumulates each entry over the inner index in
// increasing order, rounding the running sum to a Real after each
// multiply-add; transposes are exact copies.

#include "identification/whittle.hpp"

#include <algorithm>
#include <cmath>

#include "identification/lagged_covariance.hpp"
#include "numerics/lu.hpp"
#include "numerics/matrix_product.hpp"

namespace ident {

namespace {

using Mat = rt::Matrix<Real>;

Mat product(const Mat& x, const Mat& y) { return num::matmul(x, y); }

Mat transpose(const Mat& x) { return num::transpose(x); }

// x becomes x - y.
void subtract(Mat& x, const Mat& y) {
  for (Integer j = 1; j <= x.cols(); ++j)
    for (Integer i = 1; i <= x.rows(); ++i) x(i, j) = Real(double(x(i, j)) - y(i, j));
}

Mat inverse(const Mat& x) {
  Mat out(x.rows(), x.cols());
  num::matinv(x, out);
  return out;
}

// C[0..p] of x, lag 0 first, with their transposes.
struct Covariances {
  std::vector<Mat> c, ct;
};

Covariances covariances(rt::CRMat x, Integer p) {
  const Integer d = x.cols();
  Covariances out;
  out.c.assign(std::size_t(p) + 1, Mat(d, d));
  std::vector<rt::RMat> views(out.c.begin(), out.c.end());
  detail::lagged_covariances(x, 0, p, views);
  for (const Mat& c : out.c) out.ct.push_back(transpose(c));
  return out;
}

// Whittle's recursion towards a final order p on C[0..p]: after step(k),
// a(j) = A[k,j] for j = 1..k and s() = S[k]; the reverse coefficients
// B[k,j], R[k] and the cross terms D[k], E[k] are kept for the next step and
// not formed at k = p.
class Recursion {
 public:
  Recursion(const Covariances& cov, Integer p) : cov_(cov), p_(p), s_(c(0)), r_(c(0)) {
    if (p >= 1) {
      d_ = c(1);
      e_ = cov_.ct[1];
    }
  }

  void step(Integer k) {
    const Mat akk = product(d_, inverse(r_));
    const Mat bkk = product(e_, inverse(s_));
    std::vector<Mat> a(std::size_t(k) + 1), b(std::size_t(k) + 1);
    for (Integer j = 1; j <= k - 1; ++j) {
      a[j] = a_[j];
      subtract(a[j], product(akk, b_[k - j]));
      b[j] = b_[j];
      subtract(b[j], product(bkk, a_[k - j]));
    }
    a[k] = akk;
    b[k] = bkk;
    a_ = std::move(a);
    b_ = std::move(b);
    s_ = c(0);
    if (k < p_) {
      r_ = c(0);
      d_ = c(k + 1);
      e_ = cov_.ct[k + 1];
      for (Integer j = 1; j <= k; ++j) {
        subtract(s_, product(a_[j], cov_.ct[j]));
        subtract(r_, product(b_[j], c(j)));
        subtract(d_, product(a_[j], c(k + 1 - j)));
        subtract(e_, product(b_[j], cov_.ct[k + 1 - j]));
      }
    } else {
      for (Integer j = 1; j <= k; ++j) subtract(s_, product(a_[j], cov_.ct[j]));
    }
  }

  const Mat& a(Integer j) const { return a_[j]; }
  const Mat& s() const { return s_; }

 private:
  const Mat& c(Integer h) const { return cov_.c[h]; }

  const Covariances& cov_;
  Integer p_;
  Mat s_, r_, d_, e_;
  std::vector<Mat> a_, b_;  // indexed by lag 1..k; element 0 unused
};

// Copies A[k,1..k] into the lag-by-row array `out` (k x d*d).
void store_coefficients(const Recursion& rec, Integer k, rt::RMat out) {
  for (Integer j = 1; j <= k; ++j) {
    const Mat& a = rec.a(j);
    const Integer d = a.rows();
    for (Integer c = 1; c <= d; ++c)
      for (Integer r = 1; r <= d; ++r)
        out(out.row_lbound() + j - 1, out.col_lbound() + lag_column(r, c, d) - 1) = a(r, c);
  }
}

void copy(const Mat& from, rt::RMat to) {
  for (Integer j = 1; j <= from.cols(); ++j)
    for (Integer i = 1; i <= from.rows(); ++i) to(to.row_lbound() + i - 1, to.col_lbound() + j - 1) = from(i, j);
}

}  // namespace

void autocovmv(rt::RMat g, rt::CRMat x, Integer h) {
  h = std::abs(h);
  const rt::RMat views[] = {g};
  detail::lagged_covariances(x, h, h, views);
}

void whittle(rt::CRMat x, rt::RMat a, rt::RMat s) {
  const Integer p = a.rows();
  const Covariances cov = covariances(x, p);
  Recursion rec(cov, p);
  for (Integer k = 1; k <= p; ++k) rec.step(k);
  store_coefficients(rec, p, a);
  copy(rec.s(), s);
}

void ordrevar(rt::CRMat x, Integer& order, Integer rmax, Integer critere) {
  order = detail::fit_chosen_order(x, rmax, critere).order;
}

namespace detail {

Integer largest_candidate_order(Integer n, Integer d) {
  // k (d - 1) <= n - d - 1: the moment matrix of order k can have full rank;
  // k (d + 1) <= n - 1: each equation has more observations than coefficients.
  if (n - d - 1 < 0) return 0;
  Integer bound = (n - 1) / (d + 1);
  if (d > 1) bound = std::min(bound, (n - d - 1) / (d - 1));
  return bound;
}

VarFit fit_chosen_order(rt::CRMat x, Integer rmax, Integer critere) {
  const Integer n = x.rows(), d = x.cols();
  const Integer top = std::min(std::max(rmax, 0), largest_candidate_order(n, d));
  const Covariances cov = covariances(x, top);
  VarFit fit;
  fit.s = cov.c[0];
  // The log-determinant is taken in double precision from the LU factor:
  // a Real determinant of a large matrix of small or large covariances leaves
  // the Real range, and then the choice would hang on the units of x.
  Real best = Real(num::log_det(cov.c[0]).value());
  // c d^2 / n with c = ln n (BIC) or 2 (AIC), times the order below.
  const double weight = critere == 2 ? std::log(double(n)) * double(d * d) : double(d * d) * 2.0;
  Recursion rec(cov, top);
  for (Integer k = 1; k <= top; ++k) {
    rec.step(k);
    const Real crit = Real(num::log_det(rec.s()).value() + (weight * k) / n);
    // A criterion that is not finite (a determinant that is zero, negative or
    // not a number) never wins, and any finite one beats it.
    if (std::isfinite(crit) && (crit < best || !std::isfinite(best))) {
      best = crit;
      fit.order = k;
      fit.a = Mat(k, d * d);
      store_coefficients(rec, k, fit.a);
      fit.s = rec.s();
    }
  }
  if (fit.order == 0) fit.a = Mat(0, d * d);
  return fit;
}

}  // namespace detail

void tabautocovmv(rt::RMat t, rt::CRMat x, Integer p) {
  const Integer n = x.rows(), d = x.cols();
  rt::Vector<Real> m(d);
  detail::column_means(x, m);
  for (Integer h = 0; h <= p; ++h) {
    const Integer row = t.row_lbound() + h;
    for (Integer c = 1; c <= d * d; ++c) t(row, t.col_lbound() + c - 1) = 0.0f;
    for (Integer s = 1; s <= n - h; ++s)
      for (Integer j = 1; j <= d; ++j)
        for (Integer i = 1; i <= d; ++i) {
          Real& e = t(row, t.col_lbound() + lag_column(i, j, d) - 1);
          e = Real(double(e) + Real(double(x(x.row_lbound() + s - 1, x.col_lbound() + i - 1)) *
                                    x(x.row_lbound() + s + h - 1, x.col_lbound() + j - 1)));
        }
    for (Integer j = 1; j <= d; ++j)
      for (Integer i = 1; i <= d; ++i) {
        Real& e = t(row, t.col_lbound() + lag_column(i, j, d) - 1);
        e = Real(double(e) / n - double(m(i)) * m(j));
      }
  }
}

}  // namespace ident
