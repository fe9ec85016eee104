#include "numerics/matrix_product.hpp"

#include <cstddef>

#include "numerics/errors.hpp"

namespace num {

void matmul(rt::CRMat x, rt::CRMat y, rt::RMat out) {
  const Integer m = assert_eq2(x.rows(), out.rows(), "matmul");
  const Integer n = assert_eq2(x.cols(), y.rows(), "matmul");
  const Integer p = assert_eq2(y.cols(), out.cols(), "matmul");
  // Column j of the result advances all its rows together over the inner
  // index: each element keeps its own order of operations.
  for (Integer j = 0; j < p; ++j) {
    Real* o = out.data() + std::ptrdiff_t(j) * out.ld();
    for (Integer i = 0; i < m; ++i) o[i] = 0.0f;
    for (Integer k = 0; k < n; ++k) {
      const double b = y.data()[std::ptrdiff_t(k) + std::ptrdiff_t(j) * y.ld()];
      const Real* a = x.data() + std::ptrdiff_t(k) * x.ld();
      for (Integer i = 0; i < m; ++i) o[i] = Real(double(o[i]) + double(a[i]) * b);
    }
  }
}

void transpose(rt::CRMat x, rt::RMat out) {
  assert_eq2(x.rows(), out.cols(), "transpose");
  assert_eq2(x.cols(), out.rows(), "transpose");
  for (Integer j = 0; j < x.cols(); ++j)
    for (Integer i = 0; i < x.rows(); ++i)
      out(out.row_lbound() + j, out.col_lbound() + i) = x(x.row_lbound() + i, x.col_lbound() + j);
}

void matvec_by_columns(rt::CRMat a, rt::CRVec v, rt::RVec out) {
  const Integer m = assert_eq2(a.rows(), out.size(), "matvec_by_columns");
  const Integer n = assert_eq2(a.cols(), v.size(), "matvec_by_columns");
  for (Integer i = 0; i < m; ++i) out(out.lbound() + i) = 0.0f;
  for (Integer j = 0; j < n; ++j) {
    const Real vj = v(v.lbound() + j);
    if (vj == 0.0f) continue;
    for (Integer i = 0; i < m; ++i) {
      Real& o = out(out.lbound() + i);
      o = Real(double(o) + double(a(a.row_lbound() + i, a.col_lbound() + j)) * vj);
    }
  }
}

rt::Matrix<Real> matmul(rt::CRMat x, rt::CRMat y) {
  rt::Matrix<Real> out(x.rows(), y.cols());
  matmul(x, y, out);
  return out;
}

rt::Matrix<Real> transpose(rt::CRMat x) {
  rt::Matrix<Real> out(x.cols(), x.rows());
  transpose(x, out);
  return out;
}

}  // namespace num
