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
#include <cstdint>
#include <functional>
#include <utility>

#include "identification/lagged_covariance.hpp"
#include "numerics/lu.hpp"
#include "numerics/matrix_product.hpp"
#include "numerics/worker_pool.hpp"

namespace ident {

namespace {

using Mat = rt::Matrix<Real>;

// Columns c0..c1 of m, numbered from 1.
rt::CRMat columns(const Mat& m, Integer c0, Integer c1) { return m.view().block(1, m.rows(), c0, c1); }
rt::RMat columns(Mat& m, Integer c0, Integer c1) { return m.view().block(1, m.rows(), c0, c1); }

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

// Matrices of this order and above run each step's pieces on the workers;
// below it a step costs less than the joins would.
constexpr Integer kParallelFrom = 64;
// Column blocks are whole multiples of this many columns, so that the
// product's column tiles stay full, and hold at least about this many
// multiply-adds, so that a task outweighs handing it out.
constexpr Integer kColumnGrain = 8;
constexpr double kTaskWork = 2e5;

// One piece of a step: it computes columns c0..c1 of its output matrix, each
// column exactly as the whole piece would.
using Piece = std::function<void(Integer c0, Integer c1)>;

// Runs every piece over the columns 1..d, `work` multiply-adds each. In
// parallel, each piece is cut into column blocks, enough in all for about
// four tasks per worker where the work allows; otherwise the pieces run
// whole, in order, on the calling thread.
void run_pieces(const std::vector<Piece>& pieces, Integer d, double work, bool parallel) {
  const std::int64_t count = std::int64_t(pieces.size());
  const std::int64_t units = (d + kColumnGrain - 1) / kColumnGrain;
  const std::int64_t blocks =
      parallel && count > 0
          ? std::clamp<std::int64_t>(
                std::min<std::int64_t>((4 * num::worker_count() + count - 1) / count, std::int64_t(work / kTaskWork)),
                1, units)
          : 1;
  if (count * blocks <= 1 || !parallel) {
    for (const Piece& piece : pieces) piece(1, d);
    return;
  }
  num::parallel_for(count * blocks, [&](std::int64_t t) {
    const std::int64_t b = t % blocks;
    const Integer c0 = Integer(units * b / blocks * kColumnGrain) + 1;
    const Integer c1 = Integer(std::min<std::int64_t>(d, units * (b + 1) / blocks * kColumnGrain));
    if (c0 <= c1) pieces[std::size_t(t / blocks)](c0, c1);
  });
}

// Columns c0..c1 of x become those of start less, for j = 1..count in turn,
// those of y(j) z(j): one product and one subtraction per term, each element
// rounded to a Real when stored.
template <class Terms>
void subtract_products(Mat& x, const Mat& start, Integer count, Terms terms, Integer c0, Integer c1) {
  const Integer d = x.rows(), width = c1 - c0 + 1;
  const rt::RMat out = columns(x, c0, c1);
  const rt::CRMat from = columns(start, c0, c1);
  for (Integer c = 1; c <= width; ++c)
    for (Integer i = 1; i <= d; ++i) out(i, c) = from(i, c);
  Mat work(d, width);
  for (Integer j = 1; j <= count; ++j) {
    const auto [y, z] = terms(j);
    num::matmul(*y, columns(*z, c0, c1), work);
    for (Integer c = 1; c <= width; ++c)
      for (Integer i = 1; i <= d; ++i) out(i, c) = Real(double(out(i, c)) - work(i, c));
  }
}

// Whittle's recursion towards a final order p on C[0..p]: after step(k),
// a(j) = A[k,j] for j = 1..k and s() = S[k]; the reverse coefficients
// B[k,j], R[k] and the cross terms D[k], E[k] are kept for the next step and
// not formed at k = p. Every d x d matrix lives in storage obtained once:
// the coefficients of two successive orders, the inverses and their factors.
//
// A step runs in four rounds of independent pieces, each piece a whole
// matrix cut into column blocks (a column of a product needs only that
// column of its right operand): the LU factors of R[k-1] and S[k-1]; the
// columns of their inverses with those of A[k,k] and B[k,k]; A[k,j] and
// B[k,j] for j < k; S[k], R[k], D[k] and E[k], each subtracting its terms in
// order. Every element is formed as the serial recursion forms it, so the
// bits do not depend on the workers. Pieces have no side effect: the stops of
// the factors ("singular matrix in ludcmp") are raised on the calling thread
// in the order of the serial recursion (inverse of R, then of S).
class Recursion {
 public:
  Recursion(const Covariances& cov, Integer p)
      : cov_(cov),
        p_(p),
        d_size_(c(0).rows()),
        cube_(double(d_size_) * d_size_ * d_size_),
        parallel_(d_size_ >= kParallelFrom && num::worker_count() > 1) {
    const Integer d = d_size_;
    const auto square = [d] { return Mat(d, d); };
    s_ = c(0);
    r_ = c(0);
    inv_r_ = square();
    inv_s_ = square();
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
    // no B is formed, but S[p-1] is still factored: it stops on a row of
    // zeros as its inverse always has.
    form_factors();
    r_lu_.check();
    s_lu_.check();
    Mat& akk = a_next_[std::size_t(k)];
    Mat& bkk = b_next_[std::size_t(k)];
    std::vector<Piece> pieces;
    pieces.push_back([&](Integer c0, Integer c1) {
      r_lu_.inverse_columns(c0, c1, inv_r_);
      num::matmul(d_, columns(inv_r_, c0, c1), columns(akk, c0, c1));
    });
    if (!last)
      pieces.push_back([&](Integer c0, Integer c1) {
        s_lu_.inverse_columns(c0, c1, inv_s_);
        num::matmul(e_, columns(inv_s_, c0, c1), columns(bkk, c0, c1));
      });
    run_pieces(pieces, d_size_, 2 * cube_, parallel_);

    // A[k,j] = A[k-1,j] - A[k,k] B[k-1,k-j], B[k,j] = B[k-1,j] - B[k,k] A[k-1,k-j].
    pieces.clear();
    for (Integer j = 1; j <= k - 1; ++j) {
      Mat& anext = a_next_[std::size_t(j)];
      pieces.push_back([&, j](Integer c0, Integer c1) {
        subtract_products(anext, a(j), 1, [&](Integer) { return std::pair{&akk, &b(k - j)}; }, c0, c1);
      });
      if (last) continue;
      Mat& bnext = b_next_[std::size_t(j)];
      pieces.push_back([&, j](Integer c0, Integer c1) {
        subtract_products(bnext, b(j), 1, [&](Integer) { return std::pair{&bkk, &a(k - j)}; }, c0, c1);
      });
    }
    run_pieces(pieces, d_size_, cube_, parallel_);
    a_.swap(a_next_);
    b_.swap(b_next_);

    // S[k] = C[0] - sum A[k,j] C[j]'; unless k = p, R[k] = C[0] - sum B[k,j] C[j],
    // D[k] = C[k+1] - sum A[k,j] C[k+1-j], E[k] = C[k+1]' - sum B[k,j] C[k+1-j]',
    // each sum over j = 1..k in this order.
    pieces.clear();
    pieces.push_back([&](Integer c0, Integer c1) {
      subtract_products(s_, c(0), k, [&](Integer j) { return std::pair{&a(j), &ct(j)}; }, c0, c1);
    });
    if (!last) {
      pieces.push_back([&](Integer c0, Integer c1) {
        subtract_products(r_, c(0), k, [&](Integer j) { return std::pair{&b(j), &c(j)}; }, c0, c1);
      });
      pieces.push_back([&](Integer c0, Integer c1) {
        subtract_products(d_, c(k + 1), k, [&](Integer j) { return std::pair{&a(j), &c(k + 1 - j)}; }, c0, c1);
      });
      pieces.push_back([&](Integer c0, Integer c1) {
        subtract_products(e_, ct(k + 1), k, [&](Integer j) { return std::pair{&b(j), &ct(k + 1 - j)}; }, c0, c1);
      });
    }
    run_pieces(pieces, d_size_, k * cube_, parallel_);
    k_ = k;
    r_factored_ = s_factored_ = false;
  }

  // ln det S[k] after step(k), of S[0] = C[0] before the first: from the LU
  // factor that the next step's inverse uses; stops as log_det does.
  num::LogDet log_det_s() {
    form_factors();
    s_lu_.check();
    return s_lu_.log_det();
  }

  const Mat& a(Integer j) const { return a_[std::size_t(j)]; }
  const Mat& s() const { return s_; }

 private:
  const Mat& b(Integer j) const { return b_[std::size_t(j)]; }
  const Mat& c(Integer h) const { return cov_.c[std::size_t(h)]; }
  const Mat& ct(Integer h) const { return cov_.ct[std::size_t(h)]; }

  // The factors of S[k] and, when a step follows, of R[k], side by side;
  // one formed already is kept. Their stops wait for check().
  void form_factors() {
    std::vector<std::pair<num::LuFactor*, const Mat*>> todo;
    if (k_ < p_ && !r_factored_) todo.push_back({&r_lu_, &r_});
    if (!s_factored_) todo.push_back({&s_lu_, &s_});
    const auto factor = [&](std::int64_t i) { todo[std::size_t(i)].first->factor(*todo[std::size_t(i)].second); };
    if (parallel_) {
      num::parallel_for(std::int64_t(todo.size()), factor);
    } else {
      for (std::size_t i = 0; i < todo.size(); ++i) factor(std::int64_t(i));
    }
    r_factored_ = r_factored_ || k_ < p_;
    s_factored_ = true;
  }

  const Covariances& cov_;
  Integer p_, d_size_;
  double cube_;  // the multiply-adds of one product
  bool parallel_;
  Integer k_ = 0;  // the order of S, R, D and E
  bool r_factored_ = false, s_factored_ = false;
  Mat s_, r_, d_, e_, inv_r_, inv_s_;
  num::LuFactor r_lu_, s_lu_;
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
  Recursion rec(cov, top);
  Real best = Real(rec.log_det_s().value());
  // c d^2 / n with c = ln n (BIC) or 2 (AIC), times the order below.
  const double weight = critere == 2 ? std::log(double(n)) * double(d * d) : double(d * d) * 2.0;
  for (Integer k = 1; k <= top; ++k) {
    rec.step(k);
    const Real crit = Real(rec.log_det_s().value() + (weight * k) / n);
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
