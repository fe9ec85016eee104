// Corner tables: the Sylvester recurrence and its derivative, the direct
// determinants of the Toeplitz matrices, and the studentised table.
#include "identification/corner_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "numerics/lu.hpp"
#include "numerics/worker_pool.hpp"

namespace ident {

namespace {

// The Sylvester work table W(r,c), r = -(K+1)..K+1, c = 0..K+1, zero except
// column 0 (all 1) and column 1 (W(0,1) = 1, W(r,1) = W(-r,1) = rho(r) for
// r = 1..K). On the cells the recurrence fills, W(r,c) is the determinant of
// the c x c matrix with elements rho(|r + k - l|), so D(i,j) = W(j,i).
// W(K+1,1) and W(-(K+1),1) stay 0 and are never read.
rt::Matrix<double> sylvester_start(rt::CRVec rho) {
  const Integer K = rho.size();
  rt::Matrix<double> W(2 * K + 3, K + 2, -(K + 1), 0);
  W.fill(0.0);
  for (Integer r = -(K + 1); r <= K + 1; ++r) W(r, 0) = 1.0;
  W(0, 1) = 1.0;
  for (Integer r = 1; r <= K; ++r) W(r, 1) = W(-r, 1) = rho(r);
  return W;
}

// Tables of this order and above are formed on the workers, in tasks of
// about this many multiply-adds at least.
constexpr Integer kParallelCornerFrom = 64;
constexpr double kCornerTaskWork = 2e5;

// The numerator of the step from column c to c+1 at offset r.
double sylvester_numerator(const rt::Matrix<double>& W, Integer r, Integer c) {
  return W(r, c) * W(r, c) - W(r + 1, c) * W(r - 1, c);
}

// W and its derivative dW(r,c,m) with respect to rho(m), advanced one column
// at a time by the differentiated recurrence. The step to column c+1 reads
// columns c and c-1 only, so dW keeps three columns: column c lives in slot
// c mod 3, with m running fastest so that a gradient is contiguous. The
// offsets of one column are independent of each other, so a column can be
// formed in blocks of offsets side by side.
class SylvesterGradient {
 public:
  explicit SylvesterGradient(rt::CRVec rho)
      : K_(rho.size()), W_(sylvester_start(rho)), dW_(K_, 3 * (2 * K_ + 3), 1, 0) {
    dW_.fill(0.0);  // also column 0, whose elements are constants
    for (Integer m = 1; m <= K_; ++m) at(m, 1, m) = at(-m, 1, m) = 1.0;
  }

  // W(r,c), for the columns filled so far.
  double w(Integer r, Integer c) const { return W_(r, c); }
  // dW(r,c,1..K) numbered from 1, for c among the last three columns formed.
  rt::VectorView<const double> gradient(Integer r, Integer c) const {
    return rt::VectorView<const double>(&dW_(1, column(r, c)), K_, 1, 1);
  }

  // Column c+1 of W and dW at the offsets r0..r1 (within -(K-c)..K-c).
  void advance(Integer c, Integer r0, Integer r1) {
    for (Integer r = r0; r <= r1; ++r) {
      const double B = W_(r, c - 1);
      const double N = sylvester_numerator(W_, r, c);
      const double wc = W_(r, c), up = W_(r + 1, c), down = W_(r - 1, c);
      const double* here = &dW_(1, column(r, c));
      const double* below = &dW_(1, column(r - 1, c));
      const double* above = &dW_(1, column(r + 1, c));
      const double* before = &dW_(1, column(r, c - 1));
      double* next = &dW_(1, column(r, c + 1));
      for (Integer m = 0; m < K_; ++m) {
        const double dN = 2.0 * wc * here[m] - up * below[m] - down * above[m];
        next[m] = (dN * B - before[m] * N) / (B * B);
      }
      W_(r, c + 1) = N / B;
    }
  }

 private:
  Integer column(Integer r, Integer c) const { return (r + K_ + 1) + (2 * K_ + 3) * (c % 3); }
  double& at(Integer r, Integer c, Integer m) { return dW_(m, column(r, c)); }

  Integer K_;
  rt::Matrix<double> W_;
  rt::Matrix<double> dW_;  // (m, offset and slot)
};

// Fills T (i x i) with R(i,j): element (k,l) is 1 when j + k - l = 0 and
// rho(|j + k - l|) otherwise.
void toepcoin(rt::RMat T, rt::CRVec rho, Integer j, Integer i) {
  for (Integer l = 1; l <= i; ++l) {
    for (Integer k = 1; k <= i; ++k) {
      const Integer h = std::abs(j + k - l);
      T(k, l) = h == 0 ? Real(1.0) : rho(h);
    }
  }
}

// The triangle of D by one determinant of each R(i,j).
template <class Determinant>
void direct_table(rt::CRVec rho, rt::RMat D, Determinant determinant) {
  const Integer K = rho.size();
  for (Integer i = 1; i <= K; ++i) {
    rt::Matrix<Real> T(i, i);
    for (Integer j = 0; j <= K - i + 1; ++j) {
      toepcoin(T, rho, j, i);
      D(i, j) = determinant(T);
    }
  }
}

// d / sqrt(v / n) with v = g' C g. u = C g is accumulated column by column
// and passes over the zero elements of g, so a column of C that g does not
// weigh cannot bring an infinity or a NaN in; u and v stay in double
// precision, where the squares of tiny gradients do not underflow.
Real studentise(double d, rt::VectorView<const double> g, rt::CRMat C, Integer n, rt::VectorView<double> u) {
  const Integer K = g.size();
  for (Integer k = 1; k <= K; ++k) u(k) = 0.0;
  for (Integer l = 1; l <= K; ++l) {
    if (g(l) == 0.0) continue;
    for (Integer k = 1; k <= K; ++k) u(k) += double(C(k, l)) * g(l);
  }
  double v = 0.0;
  for (Integer k = 1; k <= K; ++k) v += g(k) * u(k);
  return Real(std::sqrt(double(n) * 1.0 / v) * d);
}

}  // namespace

void tabcoin(rt::CRVec rho_in, rt::MatrixView<double> D) {
  const rt::CRVec rho = rho_in.with_lbound(1);
  const Integer K = rho.size();
  rt::Matrix<double> W = sylvester_start(rho);
  for (Integer c = 1; c <= K - 1; ++c) {
    for (Integer r = -(K - c); r <= K - c; ++r) W(r, c + 1) = sylvester_numerator(W, r, c) / W(r, c - 1);
  }
  for (Integer i = 1; i <= K; ++i) {
    for (Integer j = 0; j <= K; ++j) D(i, j) = W(j, i);
  }
}

void gradcoin(rt::CRVec rho_in, GradientTable& G) {
  const rt::CRVec rho = rho_in.with_lbound(1);
  const Integer K = rho.size();
  SylvesterGradient sylvester(rho);
  // Column c of dW goes to G(c, 0..K-c+1, .) as soon as it is complete; the
  // elements beyond the triangle stay 0.
  for (Integer i = 1; i <= K; ++i) {
    for (Integer j = 0; j <= K; ++j) {
      for (Integer m = 1; m <= K; ++m) G(i, j, m) = 0.0;
    }
  }
  for (Integer c = 1; c <= K; ++c) {
    if (c > 1) sylvester.advance(c - 1, -(K - c + 1), K - c + 1);
    for (Integer j = 0; j <= K - c + 1; ++j) {
      const rt::VectorView<const double> g = sylvester.gradient(j, c);
      for (Integer m = 1; m <= K; ++m) G(c, j, m) = g(m);
    }
  }
}

void tabcoincrout(rt::CRVec rho, rt::RMat D) {
  direct_table(rho.with_lbound(1), D, [](rt::CRMat T) { return num::det_crout(T); });
}

void tabcoindet(rt::CRVec rho, rt::RMat D) {
  direct_table(rho.with_lbound(1), D, [](rt::CRMat T) { return num::det(T); });
}

void studentised_corner_table(rt::CRVec rho_in, rt::CRMat covrho, Integer n, rt::RMat t) {
  const rt::CRVec rho = rho_in.with_lbound(1);
  const Integer K = rho.size();
  // Row i of the table needs D(i,.) = W(.,i) and G(i,.,.) = dW(.,i,.): each
  // row is studentised as soon as its column of the recurrence is formed,
  // beside the forming of the next column, so the gradients are never held
  // whole (K^2 (K+1) doubles). Both are cut into blocks for the workers from
  // kParallelCornerFrom on; every element is formed as in the serial order.
  SylvesterGradient sylvester(rho);
  const std::int64_t most = K >= kParallelCornerFrom ? 2 * std::int64_t(num::worker_count()) : 1;
  // Tasks for `work` multiply-adds: at most `most`, each of about
  // kCornerTaskWork at least.
  const auto tasks = [most](double work, Integer elements) {
    return std::clamp<std::int64_t>(std::int64_t(work / kCornerTaskWork), 1, std::min<std::int64_t>(most, elements));
  };
  for (Integer c = 1; c <= K; ++c) {
    // Tasks 0..row_tasks-1 studentise row c, j = 1..K-c+1 (a gradient has
    // at most 2c-1 non-zero elements); the others form column c+1 at the
    // offsets -(K-c)..K-c.
    const Integer row = K - c + 1, offsets = c < K ? 2 * (K - c) + 1 : 0;
    const std::int64_t row_tasks = tasks(double(row) * K * (std::min(2 * c - 1, K) + 1), row);
    const std::int64_t column_tasks = offsets == 0 ? 0 : tasks(8.0 * offsets * K, offsets);
    const auto task = [&](std::int64_t i) {
      if (i < row_tasks) {
        const Integer j0 = Integer(row * i / row_tasks) + 1, j1 = Integer(row * (i + 1) / row_tasks);
        rt::Vector<double> u(K);
        for (Integer j = j0; j <= j1; ++j) t(c, j) = studentise(sylvester.w(j, c), sylvester.gradient(j, c), covrho, n, u);
      } else {
        const std::int64_t b = i - row_tasks;
        sylvester.advance(c, Integer(offsets * b / column_tasks) - (K - c),
                          Integer(offsets * (b + 1) / column_tasks) - (K - c) - 1);
      }
    };
    if (most > 1 && row_tasks + column_tasks > 2) {
      num::parallel_for(row_tasks + column_tasks, task);
    } else {
      for (std::int64_t i = 0; i < row_tasks + column_tasks; ++i) task(i);
    }
  }
}

}  // namespace ident
