#include "numerics/eigen_general.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/array_copy.hpp"
#include "numerics/element_types.hpp"
#include "numerics/order_checks.hpp"
#include "runtime/format.hpp"

namespace num {

namespace {

// |mag| with the sign of p; negative when p is a NaN.
Real with_sign_of(Real mag, Real p) { return p >= 0.0f ? std::fabs(mag) : -std::fabs(mag); }

// The balancing sweeps on the leading n x n block of a, in place.
void balance_in_place(rt::RMat a, Integer n) {
  constexpr double kAccept = 0.95;
  bool rescaled = true;
  while (rescaled) {
    rescaled = false;
    for (Integer i = 1; i <= n; ++i) {
      Real c = 0.0f, r = 0.0f;
      for (Integer j = 1; j <= n; ++j) {
        if (j == i) continue;
        c = Real(double(c) + std::fabs(a(j, i)));
        r = Real(double(r) + std::fabs(a(i, j)));
      }
      // An infinite c would be divided by 4 for ever; a NaN never rescales.
      if (c == 0.0f || r == 0.0f || !std::isfinite(c) || !std::isfinite(r)) continue;
      Real g = Real(double(r) / 2.0);
      Real f = 1.0f;
      const Real s = Real(double(c) + r);
      while (c < g) {
        f = Real(2.0 * f);
        c = Real(4.0 * c);
      }
      g = Real(2.0 * r);
      while (c > g) {
        f = Real(double(f) / 2.0);
        c = Real(double(c) / 4.0);
      }
      if ((double(c) + r) / f < kAccept * s) {
        rescaled = true;
        const Real rf = Real(1.0 / f);
        for (Integer j = 1; j <= n; ++j) a(i, j) = Real(double(a(i, j)) * rf);
        for (Integer j = 1; j <= n; ++j) a(j, i) = Real(double(a(j, i)) * f);
      }
    }
  }
}

// Elimination to upper Hessenberg form on the leading n x n block, in place.
void eliminate_to_hessenberg(rt::RMat a, Integer n) {
  for (Integer m = 2; m <= n - 1; ++m) {
    Real x = 0.0f;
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
      Real y = a(i, m - 1);
      if (y == 0.0f) continue;
      y = Real(double(y) / x);
      a(i, m - 1) = y;
      for (Integer j = m; j <= n; ++j) a(i, j) = Real(double(a(i, j)) - double(y) * a(m, j));
      for (Integer j = 1; j <= n; ++j) a(j, m) = Real(double(a(j, m)) + double(y) * a(j, i));
    }
  }
}

// The double-shift QR iteration on the leading n x n block of a (destroyed).
// re and im receive the eigenvalues; returns false on the failure (entries
// 1..e untouched).
bool francis_qr(rt::RMat a, Integer n, rt::RVec re, rt::RVec im) {
  Real anorm = std::fabs(a(1, 1));
  for (Integer i = 2; i <= n; ++i)
    for (Integer j = i - 1; j <= n; ++j) anorm = Real(double(anorm) + std::fabs(a(i, j)));

  Integer e = n;
  Real t = 0.0f;
  Real p = 0.0f, q = 0.0f, r = 0.0f, s = 0.0f, w = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
  while (e >= 1) {
    Integer iter = 0;
    Integer l;
    do {
      // A negligible subdiagonal element splits the active block at l.
      for (l = e; l >= 2; --l) {
        s = Real(double(std::fabs(a(l - 1, l - 1))) + std::fabs(a(l, l)));
        if (s == 0.0f) s = anorm;
        if (Real(double(std::fabs(a(l, l - 1))) + s) == s) break;
      }
      x = a(e, e);
      if (l == e) {
        re(e) = Real(double(x) + t);
        im(e) = 0.0f;
        --e;
        break;
      }
      y = a(e - 1, e - 1);
      w = Real(double(a(e, e - 1)) * a(e - 1, e));
      if (l == e - 1) {
        p = Real(0.5 * (double(y) - x));
        q = Real(double(p) * p + w);
        z = Real(std::sqrt(std::fabs(double(q))));
        x = Real(double(x) + t);
        if (q >= 0.0f) {
          z = Real(double(p) + with_sign_of(z, p));
          re(e) = re(e - 1) = Real(double(x) + z);
          if (z != 0.0f) re(e) = Real(double(x) - double(w) / z);
          im(e) = im(e - 1) = 0.0f;
        } else if (q < 0.0f) {
          re(e) = re(e - 1) = Real(double(x) + p);
          im(e) = z;
          im(e - 1) = -z;
        }
        // A NaN q sets neither pair: both stay NaN.
        e -= 2;
        break;
      }
      if (iter == 30) {
        rt::write_free(rt::Unit::aux, "hqr fails: too many iterations");
        return false;
      }
      if (iter == 10 || iter == 20) {
        // Exceptional shift.
        t = Real(double(t) + x);
        for (Integer i = 1; i <= e; ++i) a(i, i) = Real(double(a(i, i)) - x);
        s = Real(double(std::fabs(a(e, e - 1))) + std::fabs(a(e - 1, e - 2)));
        x = y = Real(0.75 * s);
        w = Real(-0.4375 * s * s);
      }
      ++iter;

      // Two consecutive small subdiagonal elements.
      Integer m;
      for (m = e - 2; m >= l; --m) {
        z = a(m, m);
        r = Real(double(x) - z);
        s = Real(double(y) - z);
        p = Real((double(r) * s - w) / a(m + 1, m) + a(m, m + 1));
        q = Real(double(a(m + 1, m + 1)) - z - r - s);
        r = a(m + 2, m + 1);
        s = Real(double(std::fabs(p)) + std::fabs(q) + std::fabs(r));
        p = Real(double(p) / s);
        q = Real(double(q) / s);
        r = Real(double(r) / s);
        if (m == l) break;
        const Real u = Real(double(std::fabs(a(m, m - 1))) * (double(std::fabs(q)) + std::fabs(r)));
        const Real v = Real(double(std::fabs(p)) *
                            (double(std::fabs(a(m - 1, m - 1))) + std::fabs(z) + std::fabs(a(m + 1, m + 1))));
        if (Real(double(u) + v) == v) break;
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
          x = Real(double(std::fabs(p)) + std::fabs(q) + std::fabs(r));
          if (x != 0.0f) {
            p = Real(double(p) / x);
            q = Real(double(q) / x);
            r = Real(double(r) / x);
          }
        }
        s = with_sign_of(Real(std::sqrt(double(p) * p + double(q) * q + double(r) * r)), p);
        if (s == 0.0f) continue;
        if (k == m) {
          if (l != m) a(k, k - 1) = -a(k, k - 1);
        } else {
          a(k, k - 1) = Real(-double(s) * x);
        }
        p = Real(double(p) + s);
        x = Real(double(p) / s);
        y = Real(double(q) / s);
        z = Real(double(r) / s);
        q = Real(double(q) / p);
        r = Real(double(r) / p);
        for (Integer j = k; j <= e; ++j) {
          p = Real(double(a(k, j)) + double(q) * a(k + 1, j));
          if (k != e - 1) {
            p = Real(double(p) + double(r) * a(k + 2, j));
            a(k + 2, j) = Real(double(a(k + 2, j)) - double(p) * z);
          }
          a(k + 1, j) = Real(double(a(k + 1, j)) - double(p) * y);
          a(k, j) = Real(double(a(k, j)) - double(p) * x);
        }
        const Integer last = std::min(e, k + 3);
        for (Integer i = l; i <= last; ++i) {
          p = Real(double(x) * a(i, k) + double(y) * a(i, k + 1));
          if (k != e - 1) {
            p = Real(double(p) + double(z) * a(i, k + 2));
            a(i, k + 2) = Real(double(a(i, k + 2)) - double(p) * r);
          }
          a(i, k + 1) = Real(double(a(i, k + 1)) - double(p) * q);
          a(i, k) = Real(double(a(i, k)) - p);
        }
      }
    } while (true);
  }
  return true;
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
  rt::Matrix<Real> a(n, n);
  copy_matrix(h.block(1, n, 1, n), a);
  rt::Vector<Real> re(h.rows()), im(h.rows());  // NaN until found
  francis_qr(a, n, re, im);
  for (Integer i = 1; i <= h.rows(); ++i) result(result.lbound() + i - 1) = rt::Complex(re(i), im(i));
}

Real spectral_radius(rt::CRMat a) {
  const Integer n = require_square(a, "spectral_radius");
  rt::Vector<rt::Complex> ev(n);
  eigenvalues_general(a, ev);
  Real radius = 0.0f;
  for (Integer i = 1; i <= n; ++i) {
    const Real mod = modulus(ev(i));
    if (std::isnan(mod)) return rt::kUndefinedReal;
    if (mod > radius) radius = mod;
  }
  return radius;
}

void eigenvalues_general(rt::CRMat a, rt::VectorView<rt::Complex> result) {
  const Integer n = require_square(a, "eigenvalues_general");
  assert_eq2(result.size(), n, "eigenvalues_general");
  rt::Matrix<Real> hess(n, n);
  hessenberg_form(a, n, hess);
  hqr(hess, n, result);
}

}  // namespace num
