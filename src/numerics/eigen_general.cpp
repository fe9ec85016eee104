#include "numerics/eigen_general.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numerics/array_copy.hpp"
#include "numerics/element_types.hpp"
#include "numerics/order_checks.hpp"
#include "runtime/format.hpp"

namespace num {

namespace {

// The three steps below are written once for the element type T: Real for
// the routines of this file, double for the spectral radius's second attempt.
// Every named quantity is a T and every expression is evaluated in double
// precision and rounded to T when stored, so with T = Real each step gives
// the bits of the 4-byte computation and with T = double it is the same
// algorithm carried out in double precision.

// The iteration bounds of the QR step: 30 double-shift steps at one position
// for hqr; 300 for the spectral radius's second attempt in double precision,
// where the Jordan blocks at 0 of the GARCH fourth-moment matrices can take
// well over 100 steps at one position.
constexpr Integer kHqrIterations = 30;
constexpr Integer kDoubleIterations = 300;

// |mag| with the sign of p; negative when p is a NaN.
template <class T>
T with_sign_of(T mag, T p) {
  return p >= 0.0f ? std::fabs(mag) : -std::fabs(mag);
}

// The balancing sweeps on the leading n x n block of a, in place.
template <class T>
void balance_in_place(rt::MatrixView<T> a, Integer n) {
  constexpr double kAccept = 0.95;
  bool rescaled = true;
  while (rescaled) {
    rescaled = false;
    for (Integer i = 1; i <= n; ++i) {
      T c = 0.0f, r = 0.0f;
      for (Integer j = 1; j <= n; ++j) {
        if (j == i) continue;
        c = T(double(c) + std::fabs(a(j, i)));
        r = T(double(r) + std::fabs(a(i, j)));
      }
      // An infinite c would be divided by 4 for ever; a NaN never rescales.
      if (c == 0.0f || r == 0.0f || !std::isfinite(c) || !std::isfinite(r)) continue;
      T g = T(double(r) / 2.0);
      T f = 1.0f;
      const T s = T(double(c) + r);
      while (c < g) {
        f = T(2.0 * f);
        c = T(4.0 * c);
      }
      g = T(2.0 * r);
      while (c > g) {
        f = T(double(f) / 2.0);
        c = T(double(c) / 4.0);
      }
      if ((double(c) + r) / f < kAccept * s) {
        rescaled = true;
        const T rf = T(1.0 / f);
        for (Integer j = 1; j <= n; ++j) a(i, j) = T(double(a(i, j)) * rf);
        for (Integer j = 1; j <= n; ++j) a(j, i) = T(double(a(j, i)) * f);
      }
    }
  }
}

// Elimination to upper Hessenberg form on the leading n x n block, in place.
template <class T>
void eliminate_to_hessenberg(rt::MatrixView<T> a, Integer n) {
  for (Integer m = 2; m <= n - 1; ++m) {
    T x = 0.0f;
    Integer p = m;
    for (Integer j = m; j <= n; ++j)
      if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
        x = a(j, m - 1);
        p = j;
      }
    if (p != m) {
      for (Integer j = m - 1; j <= n; ++j) std::swap(a(p, j), a(m, j));
      for (Integer j = 1; j <= n; ++j) std::swap(a(j, p), a(j, m));
    }
    if (x == 0.0f) continue;
    for (Integer i = m + 1; i <= n; ++i) {
      T y = a(i, m - 1);
      if (y == 0.0f) continue;
      y = T(double(y) / x);
      a(i, m - 1) = y;
      for (Integer j = m; j <= n; ++j) a(i, j) = T(double(a(i, j)) - double(y) * a(m, j));
      for (Integer j = 1; j <= n; ++j) a(j, m) = T(double(a(j, m)) + double(y) * a(j, i));
    }
  }
}

// The double-shift QR iteration on the leading n x n block of a (destroyed).
// re and im receive the eigenvalues; returns false, writing nothing, when
// max_iter double-shift steps at one position split nothing off (entries
// 1..e untouched). Exceptional shifts are taken at every tenth step.
template <class T>
bool francis_qr(rt::MatrixView<T> a, Integer n, rt::VectorView<T> re, rt::VectorView<T> im, Integer max_iter) {
  T anorm = std::fabs(a(1, 1));
  for (Integer i = 2; i <= n; ++i)
    for (Integer j = i - 1; j <= n; ++j) anorm = T(double(anorm) + std::fabs(a(i, j)));

  Integer e = n;
  T t = 0.0f;
  T p = 0.0f, q = 0.0f, r = 0.0f, s = 0.0f, w = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
  while (e >= 1) {
    Integer iter = 0;
    Integer l;
    do {
      // A negligible subdiagonal element splits the active block at l.
      for (l = e; l >= 2; --l) {
        s = T(double(std::fabs(a(l - 1, l - 1))) + std::fabs(a(l, l)));
        if (s == 0.0f) s = anorm;
        if (T(double(std::fabs(a(l, l - 1))) + s) == s) break;
      }
      x = a(e, e);
      if (l == e) {
        re(e) = T(double(x) + t);
        im(e) = 0.0f;
        --e;
        break;
      }
      y = a(e - 1, e - 1);
      w = T(double(a(e, e - 1)) * a(e - 1, e));
      if (l == e - 1) {
        p = T(0.5 * (double(y) - x));
        q = T(double(p) * p + w);
        z = T(std::sqrt(std::fabs(double(q))));
        x = T(double(x) + t);
        if (q >= 0.0f) {
          z = T(double(p) + with_sign_of(z, p));
          re(e) = re(e - 1) = T(double(x) + z);
          if (z != 0.0f) re(e) = T(double(x) - double(w) / z);
          im(e) = im(e - 1) = 0.0f;
        } else if (q < 0.0f) {
          re(e) = re(e - 1) = T(double(x) + p);
          im(e) = z;
          im(e - 1) = -z;
        }
        // A NaN q sets neither pair: both stay NaN.
        e -= 2;
        break;
      }
      if (iter == max_iter) return false;
      if (iter > 0 && iter % 10 == 0) {
        // Exceptional shift.
        t = T(double(t) + x);
        for (Integer i = 1; i <= e; ++i) a(i, i) = T(double(a(i, i)) - x);
        s = T(double(std::fabs(a(e, e - 1))) + std::fabs(a(e - 1, e - 2)));
        x = y = T(0.75 * s);
        w = T(-0.4375 * s * s);
      }
      ++iter;

      // Two consecutive small subdiagonal elements.
      Integer m;
      for (m = e - 2; m >= l; --m) {
        z = a(m, m);
        r = T(double(x) - z);
        s = T(double(y) - z);
        p = T((double(r) * s - w) / a(m + 1, m) + a(m, m + 1));
        q = T(double(a(m + 1, m + 1)) - z - r - s);
        r = a(m + 2, m + 1);
        s = T(double(std::fabs(p)) + std::fabs(q) + std::fabs(r));
        p = T(double(p) / s);
        q = T(double(q) / s);
        r = T(double(r) / s);
        if (m == l) break;
        const T u = T(double(std::fabs(a(m, m - 1))) * (double(std::fabs(q)) + std::fabs(r)));
        const T v = T(double(std::fabs(p)) *
                            (double(std::fabs(a(m - 1, m - 1))) + std::fabs(z) + std::fabs(a(m + 1, m + 1))));
        if (T(double(u) + v) == v) break;
      }
      for (Integer i = m + 2; i <= e; ++i) {
        a(i, i - 2) = 0.0f;
        if (i != m + 2) a(i, i - 3) = 0.0f;
      }

      // Double-shift QR step on rows and columns l..e.
      for (Integer k = m; k <= e - 1; ++k) {
        if (k != m) {
          p = a(k, k - 1);
          q = a(k + 1, k - 1);
          r = k != e - 1 ? a(k + 2, k - 1) : 0.0f;
          x = T(double(std::fabs(p)) + std::fabs(q) + std::fabs(r));
          if (x != 0.0f) {
            p = T(double(p) / x);
            q = T(double(q) / x);
            r = T(double(r) / x);
          }
        }
        s = with_sign_of(T(std::sqrt(double(p) * p + double(q) * q + double(r) * r)), p);
        if (s == 0.0f) continue;
        if (k == m) {
          if (l != m) a(k, k - 1) = -a(k, k - 1);
        } else {
          a(k, k - 1) = T(-double(s) * x);
        }
        p = T(double(p) + s);
        x = T(double(p) / s);
        y = T(double(q) / s);
        z = T(double(r) / s);
        q = T(double(q) / p);
        r = T(double(r) / p);
        for (Integer j = k; j <= e; ++j) {
          p = T(double(a(k, j)) + double(q) * a(k + 1, j));
          if (k != e - 1) {
            p = T(double(p) + double(r) * a(k + 2, j));
            a(k + 2, j) = T(double(a(k + 2, j)) - double(p) * z);
          }
          a(k + 1, j) = T(double(a(k + 1, j)) - double(p) * y);
          a(k, j) = T(double(a(k, j)) - double(p) * x);
        }
        const Integer last = std::min(e, k + 3);
        for (Integer i = l; i <= last; ++i) {
          p = T(double(x) * a(i, k) + double(y) * a(i, k + 1));
          if (k != e - 1) {
            p = T(double(p) + double(z) * a(i, k + 2));
            a(i, k + 2) = T(double(a(i, k + 2)) - double(p) * r);
          }
          a(i, k + 1) = T(double(a(i, k + 1)) - double(p) * q);
          a(i, k) = T(double(a(i, k)) - p);
        }
      }
    } while (true);
  }
  return true;
}

// hqr's iteration on a work copy of the leading n x n block of h; on the
// failure its message goes to the auxiliary channel and the result is false.
bool hqr_real(rt::CRMat h, Integer n, rt::RVec re, rt::RVec im) {
  rt::Matrix<Real> a(n, n);
  copy_matrix(h.block(1, n, 1, n), a);
  if (francis_qr<Real>(a, n, re, im, kHqrIterations)) return true;
  rt::write_free(rt::Unit::aux, "hqr fails: too many iterations");
  return false;
}

// The modulus of an eigenvalue: the library's Complex modulus (rounded to a
// Real) for Reals, the double-precision one for doubles.
Real modulus_of(Real re, Real im) { return modulus(rt::Complex(re, im)); }
double modulus_of(double re, double im) { return std::abs(DComplex(re, im)); }

// The largest modulus of the eigenvalues (re(i), im(i)); NaN when any is NaN.
template <class T>
T largest_modulus(rt::VectorView<const T> re, rt::VectorView<const T> im) {
  T radius = 0.0f;
  for (Integer i = 1; i <= re.size(); ++i) {
    const T mod = modulus_of(re(i), im(i));
    if (std::isnan(mod)) return std::numeric_limits<T>::quiet_NaN();
    if (mod > radius) radius = mod;
  }
  return radius;
}

// The spectral radius of the square matrix a by the same balancing,
// elimination and QR iteration in double precision, with its own iteration
// bound, rounded to a Real at the end; NaN when this iteration gives up too.
Real spectral_radius_in_double(rt::CRMat a) {
  const Integer n = a.rows();
  rt::Matrix<double> d(n, n);
  for (Integer j = 1; j <= n; ++j)
    for (Integer i = 1; i <= n; ++i) d(i, j) = a(i, j);
  balance_in_place<double>(d, n);
  eliminate_to_hessenberg<double>(d, n);
  rt::Vector<double> re(n), im(n);
  if (!francis_qr<double>(d, n, re, im, kDoubleIterations)) return rt::kUndefinedReal;
  return Real(largest_modulus<double>(re, im));
}

}  // namespace

void balance_matrix(rt::CRMat a, Integer n, rt::RMat result) {
  require_order(a, n, "balance_matrix");
  require_shape(result, a.rows(), a.cols(), "balance_matrix");
  copy_matrix(a, result);
  balance_in_place(result, n);
}

void hessenberg_form(rt::CRMat a, Integer n, rt::RMat result) {
  require_order(a, n, "hessenberg_form");
  require_shape(result, a.rows(), a.cols(), "hessenberg_form");
  copy_matrix(a, result);
  balance_in_place(result, n);
  eliminate_to_hessenberg(result, n);
}

void hqr(rt::CRMat h, Integer n, rt::VectorView<rt::Complex> result) {
  require_order(h, n, "hqr");
  assert_eq2(result.size(), h.rows(), "hqr");
  rt::Vector<Real> re(h.rows()), im(h.rows());  // NaN until found
  hqr_real(h, n, re, im);
  for (Integer i = 1; i <= h.rows(); ++i) result(result.lbound() + i - 1) = rt::Complex(re(i), im(i));
}

Real spectral_radius(rt::CRMat a) {
  const Integer n = require_square(a, "spectral_radius");
  rt::Matrix<Real> hess(n, n);
  hessenberg_form(a, n, hess);
  rt::Vector<Real> re(n), im(n);  // NaN until found
  // When the 4-byte iteration gives up, the radius is sought again in double
  // precision.
  if (!hqr_real(hess, n, re, im)) return spectral_radius_in_double(a);
  return largest_modulus<Real>(re, im);
}

void eigenvalues_general(rt::CRMat a, rt::VectorView<rt::Complex> result) {
  const Integer n = require_square(a, "eigenvalues_general");
  assert_eq2(result.size(), n, "eigenvalues_general");
  rt::Matrix<Real> hess(n, n);
  hessenberg_form(a, n, hess);
  hqr(hess, n, result);
}

}  // namespace num
