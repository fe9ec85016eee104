// Corner tables: the Sylvester recurrence and its derivative, the direct
// determinants of the Toeplitz matrices, and the studentised table.
#include "identification/corner_table.hpp"

#include <cmath>
#include <cstdlib>

#include "numerics/lu.hpp"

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

// The numerator of the step from column c to c+1 at offset r.
double sylvester_numerator(const rt::Matrix<double>& W, Integer r, Integer c) {
  return W(r, c) * W(r, c) - W(r + 1, c) * W(r - 1, c);
}

// dW(r,c,m), the derivative of W(r,c) with respect to rho(m). The step to
// column c+1 reads columns c and c-1 only, so three columns are kept: column
// c lives in slot c mod 3. Created zero, which is also column 0.
class SylvesterGradient {
 public:
  explicit SylvesterGradient(Integer K) : K_(K), values_(2 * K + 3, 3 * K, -(K + 1), 0) { values_.fill(0.0); }
  double& operator()(Integer r, Integer c, Integer m) {
    rt::detail::check_index("gradient lag", m, 1, K_);
    return values_(r, (m - 1) + K_ * (c % 3));
  }

 private:
  Integer K_;
  rt::Matrix<double> values_;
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
  rt::Matrix<double> W = sylvester_start(rho);
  SylvesterGradient dW(K);
  for (Integer m = 1; m <= K; ++m) dW(m, 1, m) = dW(-m, 1, m) = 1.0;

  // Column c of dW goes to G(c, 0..K-c+1, .) as soon as it is complete; the
  // elements beyond the triangle stay 0.
  for (Integer i = 1; i <= K; ++i) {
    for (Integer j = 0; j <= K; ++j) {
      for (Integer m = 1; m <= K; ++m) G(i, j, m) = 0.0;
    }
  }
  auto store_column = [&](Integer c) {
    for (Integer j = 0; j <= K - c + 1; ++j) {
      for (Integer m = 1; m <= K; ++m) G(c, j, m) = dW(j, c, m);
    }
  };
  if (K >= 1) store_column(1);

  for (Integer c = 1; c <= K - 1; ++c) {
    for (Integer r = -(K - c); r <= K - c; ++r) {
      const double B = W(r, c - 1);
      const double N = sylvester_numerator(W, r, c);
      for (Integer m = 1; m <= K; ++m) {
        const double dN = 2.0 * W(r, c) * dW(r, c, m) - W(r + 1, c) * dW(r - 1, c, m) - W(r - 1, c) * dW(r + 1, c, m);
        dW(r, c + 1, m) = (dN * B - dW(r, c - 1, m) * N) / (B * B);
      }
      W(r, c + 1) = N / B;
    }
    store_column(c + 1);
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
  rt::Matrix<double> D(K, K + 1, 1, 0);
  GradientTable G(K);
  tabcoin(rho, D);
  gradcoin(rho, G);
  rt::Vector<double> u(K);
  for (Integer i = 1; i <= K; ++i) {
    for (Integer j = 1; j <= K - i + 1; ++j) t(i, j) = studentise(D(i, j), G.gradient(i, j), covrho, n, u);
  }
}

}  // namespace ident
