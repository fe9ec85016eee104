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

// x becomes x - y.
void subtract(Mat& x, const Mat& y) {
  for (Integer j = 1; j <= x.cols(); ++j)
    for (Integer i = 1; i <= x.rows(); ++i) x(i, j) = Real(double(x(i, j)) - y(i, j));
}

// Element copy into storage of the same extents, which it reuses.
void copy_into(const Mat& from, Mat& to) { std::copy(from.data(), from.data() + from.rows() * from.cols(), to.data()); }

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
  for (const Mat& c : out.c) out.ct.push_back(num::transpose(c));
  return out;
}

// Whittle's recursion towards a final order p on C[0..p]: after step(k),
// a(j) = A[k,j] for j = 1..k and s() = S[k]; the reverse coefficients
// B[k,j], R[k] and the cross terms D[k], E[k] are kept for the next step and
// not formed at k = p. Every d x d matrix lives in storage obtained once:
// the coefficients of two successive orders, the inverse and one product.
class Recursion {
 public:
  Recursion(const Covariances& cov, Integer p) : cov_(cov), p_(p) {
    const Integer d = c(0).rows();
    const auto square = [d] { return Mat(d, d); };
    s_ = c(0);
    r_ = c(0);
    inv_ = square();
    work_ = square();
    if (p >= 1) {
      d_ = c(1);
      e_ = cov_.ct[1];
    }
    for (auto* v : {&a_, &b_, &a_next_, &b_next_}) {
      v->reserve(std::size_t(std::max(p, 0)) + 1);
      for (Integer j = 0; j <= p; ++j) v->push_back(square());
    }
  }

  void step(Integer k) {
    const bool last = k == p_;
    // A[k,k] = D[k-1] inv(R[k-1]), B[k,k] = E[k-1] inv(S[k-1]). At k = p
    // no B is formed, but S[p-1] is still inverted: its LU stops on a row of
    // zeros as it always has.
    Mat& akk = a_next_[std::size_t(k)];
    Mat& bkk = b_next_[std::size_t(k)];
    num::matinv(r_, inv_);
    num::matmul(d_, inv_, akk);
    num::matinv(s_, inv_);
    if (!last) num::matmul(e_, inv_, bkk);
    for (Integer j = 1; j <= k - 1; ++j) {
      copy_into(a(j), a_next_[std::size_t(j)]);
      subtract_product(a_next_[std::size_t(j)], akk, b_[std::size_t(k - j)]);
      if (last) continue;
      copy_into(b_[std::size_t(j)], b_next_[std::size_t(j)]);
      subtract_product(b_next_[std::size_t(j)], bkk, a(k - j));
    }
    a_.swap(a_next_);
    b_.swap(b_next_);
    copy_into(c(0), s_);
    if (!last) {
      copy_into(c(0), r_);
      copy_into(c(k + 1), d_);
      copy_into(cov_.ct[std::size_t(k) + 1], e_);
      for (Integer j = 1; j <= k; ++j) {
        subtract_product(s_, a(j), cov_.ct[std::size_t(j)]);
        subtract_product(r_, b_[std::size_t(j)], c(j));
        subtract_product(d_, a(j), c(k + 1 - j));
        subtract_product(e_, b_[std::size_t(j)], cov_.ct[std::size_t(k + 1 - j)]);
      }
    } else {
      for (Integer j = 1; j <= k; ++j) subtract_product(s_, a(j), cov_.ct[std::size_t(j)]);
    }
  }

  const Mat& a(Integer j) const { return a_[std::size_t(j)]; }
  const Mat& s() const { return s_; }

 private:
  const Mat& c(Integer h) const { return cov_.c[std::size_t(h)]; }

  // x becomes x - y z.
  void subtract_product(Mat& x, const Mat& y, const Mat& z) {
    num::matmul(y, z, work_);
    subtract(x, work_);
  }

  const Covariances& cov_;
  Integer p_;
  Mat s_, r_, d_, e_, inv_, work_;
  // Indexed by lag 1..p (element 0 unused): A and B of the current order and
  // the storage of the next.
  std::vector<Mat> a_, b_, a_next_, b_next_;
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
