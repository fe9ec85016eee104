/*
 * Tests the array copy, exchange and reallocation routines. The copy routines move as many leading
 * elements as the destination holds and report how many were copied and how many were left over.
 * The exchange routines swap single values, whole vectors, matrices, matrix views and masked
 * elements, and stop with the routine's name when extents differ. The reallocation routines build
 * a fresh owned array from the leading elements of the old one, leave the old owner null, fill new
 * slots with NaN or 0, and stop through nrerror when a request exceeds the memory budget.
 */
#include "numerics/array_copy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "library_stops.hpp"

namespace {

using num::DComplex;
using rt::Complex;
using rt::Integer;
using rt::Real;

// Collects a 1-based view into a std::vector, so whole arrays compare with one EXPECT_EQ and a
// mismatch prints every element.
template <class T>
std::vector<T> values_of(const rt::VectorView<T>& v) {
  std::vector<T> out;
  for (Integer i = 1; i <= v.size(); ++i) out.push_back(v(i));
  return out;
}
// Owned vectors go through view(), so both kinds of argument compare in the same way.
template <class T>
std::vector<T> values_of(rt::Vector<T>& v) {
  return values_of(v.view());
}

// copied is the smaller of the two lengths and left is what the source has beyond it: five values
// into three slots copy 3 and leave 2, and one value into an empty destination copies 0 and leaves
// 1.
TEST(Copy, AsMuchAsFits) {
  struct Case {
    int line;
    std::vector<Real> source;
    Integer destination_size;
    std::vector<Real> expected;
    Integer copied, left;
  };
  const Case cases[] = {
      {__LINE__, {1, 2, 3, 4, 5}, 3, {1, 2, 3}, 3, 2},
      {__LINE__, {1, 2, 3}, 5, {1, 2, 3, -1, -1}, 3, 0},
      {__LINE__, {}, 2, {-1, -1}, 0, 0},
      {__LINE__, {7}, 0, {}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    rt::Vector<Real> source(Integer(c.source.size())), destination(c.destination_size);
    for (Integer i = 1; i <= source.size(); ++i) source(i) = c.source[std::size_t(i - 1)];
    // The -1 fill shows which destination slots the copy never touched.
    destination.fill(-1.0f);
    // Starting at -9 proves the counts are written even when the right answer is 0.
    Integer copied = -9, left = -9;
    num::copy_rv(source, destination, copied, left);
    EXPECT_EQ(values_of(destination), c.expected);
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(left, c.left);
    // The Double and Integer members do the same.
    rt::Vector<double> sd(source.size()), dd(c.destination_size);
    rt::Vector<Integer> si(source.size()), di(c.destination_size);
    // The chained assignment gives the double and Integer sources the same whole-number values as
    // the Real one.
    for (Integer i = 1; i <= source.size(); ++i) sd(i) = si(i) = Integer(source(i));
    dd.fill(-1.0);
    di.fill(-1);
    Integer copied_d = -9, left_d = -9, copied_i = -9, left_i = -9;
    num::copy_dv(sd, dd, copied_d, left_d);
    num::copy_iv(si, di, copied_i, left_i);
    // Comparing against the Real result shows that all three element types copy the same slots.
    for (Integer i = 1; i <= c.destination_size; ++i) {
      EXPECT_EQ(dd(i), double(destination(i))) << i;
      EXPECT_EQ(di(i), Integer(destination(i))) << i;
    }
    EXPECT_EQ(copied_d, c.copied);
    EXPECT_EQ(left_i, c.left);
    EXPECT_EQ(copied_i, c.copied);
    EXPECT_EQ(left_d, c.left);
  }
}

TEST(Exchange, SingleValues) {
  Integer i1 = 1, i2 = 2;
  Real r1 = 1.5f, r2 = -2.5f;
  Complex c1(1, 2), c2(3, 4);
  DComplex z1(5, 6), z2(7, 8);
  num::exchange_i(i1, i2);
  num::exchange_r(r1, r2);
  num::exchange_c(c1, c2);
  num::exchange_z(z1, z2);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(i2, 1);
  EXPECT_EQ(r1, -2.5f);
  EXPECT_EQ(r2, 1.5f);
  EXPECT_EQ(c1, Complex(3, 4));
  EXPECT_EQ(c2, Complex(1, 2));
  EXPECT_EQ(z1, DComplex(7, 8));
  EXPECT_EQ(z2, DComplex(5, 6));
  // The single-value masked exchange needs exactly 1.
  for (rt::Logical mask : {1, 0, 2, -1}) {
    SCOPED_TRACE(mask);
    Real a = 1.0f, b = 2.0f;
    num::exchange_masked_r(a, b, mask);
    EXPECT_EQ(a, mask == 1 ? 2.0f : 1.0f);
    EXPECT_EQ(b, mask == 1 ? 1.0f : 2.0f);
  }
}

TEST(Exchange, WholeAndMaskedArrays) {
  rt::Vector<Complex> ca{{1, 1}, {2, 2}}, cb{{3, 3}, {4, 4}};
  num::exchange_cv(ca, cb);
  EXPECT_EQ(values_of(ca), (std::vector<Complex>{{3, 3}, {4, 4}}));
  EXPECT_EQ(values_of(cb), (std::vector<Complex>{{1, 1}, {2, 2}}));
  rt::Vector<DComplex> za{{1, 0}}, zb{{0, 1}};
  num::exchange_zv(za, zb);
  EXPECT_EQ(za(1), DComplex(0, 1));
  EXPECT_EQ(zb(1), DComplex(1, 0));

  // Matrices element by element; the second columns of two 2 x 3 matrices
  // as views.
  rt::Matrix<Complex> cm1(2, 3), cm2(2, 3);
  rt::Matrix<DComplex> zm1(2, 3), zm2(2, 3);
  for (Integer j = 1; j <= 3; ++j)
    for (Integer i = 1; i <= 2; ++i) {
      cm1(i, j) = Complex(Real(i), Real(j));
      cm2(i, j) = -cm1(i, j);
      zm1(i, j) = DComplex(i, j);
      zm2(i, j) = -zm1(i, j);
    }
  num::exchange_cm(cm1, cm2);
  // Only the second columns are passed as views, so columns 1 and 3 of zm1 keep their positive
  // values and column 2 turns negative.
  num::exchange_zm(zm1.view().block(1, 2, 2, 2), zm2.view().block(1, 2, 2, 2));
  for (Integer j = 1; j <= 3; ++j)
    for (Integer i = 1; i <= 2; ++i) {
      EXPECT_EQ(cm1(i, j), -Complex(Real(i), Real(j)));
      EXPECT_EQ(cm2(i, j), Complex(Real(i), Real(j)));
      EXPECT_EQ(zm1(i, j), (j == 2 ? -1.0 : 1.0) * DComplex(i, j));
    }

  // Where the mask is non-zero (any value), the elements exchange.
  rt::Vector<Real> a{1, 2, 3}, b{4, 5, 6};
  rt::Vector<rt::Logical> mask{1, 0, 5};
  num::exchange_masked_rv(a, b, mask);
  EXPECT_EQ(values_of(a), (std::vector<Real>{4, 2, 6}));
  EXPECT_EQ(values_of(b), (std::vector<Real>{1, 5, 3}));
  rt::Matrix<Real> ma(2, 2), mb(2, 2);
  rt::Matrix<rt::Logical> mm(2, 2);
  ma.fill(1.0f);
  mb.fill(2.0f);
  // A mask of -1 also counts as set, so (1,1) and (2,2) swap while the zero positions keep 1 and
  // 2.
  mm(1, 1) = -1, mm(2, 1) = 0, mm(1, 2) = 0, mm(2, 2) = 1;
  num::exchange_masked_rm(ma, mb, mm);
  EXPECT_EQ(ma(1, 1), 2.0f);
  EXPECT_EQ(ma(2, 1), 1.0f);
  EXPECT_EQ(ma(1, 2), 1.0f);
  EXPECT_EQ(ma(2, 2), 2.0f);
  EXPECT_EQ(mb(1, 1), 1.0f);
  EXPECT_EQ(mb(2, 2), 1.0f);
  EXPECT_EQ(mb(2, 1), 2.0f);
}

// Arrays of different lengths or shapes, or a mask of another length or
// shape, stop with the routine's name before anything changes.
TEST(Exchange, DifferentExtentsStop) {
  rt::Vector<Complex> c2(2), c3(3);
  rt::Vector<DComplex> z2(2), z1(1);
  rt::Matrix<Complex> cm23(2, 3), cm32(3, 2), cm22(2, 2);
  rt::Matrix<DComplex> zm23(2, 3), zm33(3, 3);
  rt::Vector<Real> a{1, 2, 3}, b{4, 5, 6}, b2{4, 5};
  rt::Vector<rt::Logical> mask2{1, 1}, mask3{1, 1, 1};
  rt::Matrix<Real> ra(2, 2), rb(2, 2), rb3(2, 3);
  rt::Matrix<rt::Logical> mask23(2, 3), mask22(2, 2);
  ra.fill(1.0f);
  mask23.fill(1);
  mask22.fill(1);
  struct Case {
    int line;
    std::function<void()> call;
    const char* tag;
  };
  // A 2 x 3 against a 3 x 2 matrix stops even though both hold six elements, so the shapes are
  // compared, not just the element counts.
  const Case cases[] = {
      {__LINE__, [&] { num::exchange_cv(c2, c3); }, "exchange_cv"},
      {__LINE__, [&] { num::exchange_zv(z2, z1); }, "exchange_zv"},
      {__LINE__, [&] { num::exchange_cm(cm23, cm32); }, "exchange_cm"},
      {__LINE__, [&] { num::exchange_cm(cm23, cm22); }, "exchange_cm"},
      {__LINE__, [&] { num::exchange_zm(zm23, zm33); }, "exchange_zm"},
      {__LINE__, [&] { num::exchange_masked_rv(a, b, mask2); }, "exchange_masked_rv"},
      {__LINE__, [&] { num::exchange_masked_rv(a, b2, mask3); }, "exchange_masked_rv"},
      {__LINE__, [&] { num::exchange_masked_rm(ra, rb, mask23); }, "exchange_masked_rm"},
      {__LINE__, [&] { num::exchange_masked_rm(ra, rb3, mask22); }, "exchange_masked_rm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::expect_size_stop(c.call, c.tag);
  }
  // The checks after the stops show that a and ra kept their values, so nothing was exchanged
  // before the size test failed.
  EXPECT_EQ(values_of(a), (std::vector<Real>{1, 2, 3}));
  EXPECT_EQ(ra(2, 2), 1.0f);
}

// A null owner gives a fresh array of n NaNs, and a negative n gives an empty array. Otherwise the
// leading min(old, n) values carry over and any extra slots hold NaN.
TEST(Reallocate, KeepsTheLeadingElements) {
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  struct Case {
    int line;
    Integer old_size;  // -1: a null reference
    Integer n;
    std::vector<Real> expected;  // NaN: an element that received no old value
  };
  const Case cases[] = {
      {__LINE__, -1, 4, {nan, nan, nan, nan}},
      {__LINE__, 3, 5, {1, 2, 3, nan, nan}},
      {__LINE__, 5, 2, {1, 2}},
      {__LINE__, 5, -1, {}},
      {__LINE__, 0, 2, {nan, nan}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    num::RVecOwner old;
    // An old_size of -1 leaves the owner null, which tests reallocation from nothing.
    if (c.old_size >= 0) {
      old = std::make_unique<rt::Vector<Real>>(c.old_size);
      for (Integer i = 1; i <= c.old_size; ++i) (*old)(i) = Real(i);
    }
    const num::RVecOwner fresh = num::reallocate_rv(old, c.n);
    // Reallocation takes over the old array, so the caller's owner is always null afterwards, even
    // for an empty or null input.
    EXPECT_EQ(old, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->size(), Integer(c.expected.size()));
    for (Integer i = 1; i <= fresh->size(); ++i) {
      const Real e = c.expected[std::size_t(i - 1)];
      // NaN never compares equal to itself, so slots without an old value are checked with isnan.
      if (std::isnan(e)) {
        EXPECT_TRUE(std::isnan((*fresh)(i))) << i;
      } else {
        EXPECT_EQ((*fresh)(i), e) << i;
      }
    }
  }
  // Integers and one-character texts; new elements hold 0.
  num::IVecOwner ints = std::make_unique<rt::Vector<Integer>>(rt::Vector<Integer>{4, 5});
  num::HVecOwner text = std::make_unique<rt::Vector<char>>(rt::Vector<char>{'a', 'b', 'c'});
  const num::IVecOwner more_ints = num::reallocate_iv(ints, 3);
  const num::HVecOwner less_text = num::reallocate_hv(text, 2);
  EXPECT_EQ(ints, nullptr);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(values_of(*more_ints), (std::vector<Integer>{4, 5, 0}));
  EXPECT_EQ(values_of(*less_text), (std::vector<char>{'a', 'b'}));

  // A 3 x 4 matrix to 2 x 6: columns 1-4 hold rows 1-2 of the old ones.
  num::RMatOwner m = std::make_unique<rt::Matrix<Real>>(3, 4);
  num::IMatOwner im = std::make_unique<rt::Matrix<Integer>>(3, 4);
  for (Integer j = 1; j <= 4; ++j)
    for (Integer i = 1; i <= 3; ++i) (*m)(i, j) = Real((*im)(i, j) = 10 * i + j);
  // The old 3 x 4 becomes 2 x 6: rows 1 and 2 of columns 1 to 4 carry over and columns 5 and 6 are
  // NaN. For 4 x 2, rows 1 to 3 carry over and row 4 is 0.
  const num::RMatOwner wide = num::reallocate_rm(m, 2, 6);
  const num::IMatOwner narrow = num::reallocate_im(im, 4, 2);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(im, nullptr);
  ASSERT_EQ(wide->rows(), 2);
  ASSERT_EQ(wide->cols(), 6);
  ASSERT_EQ(narrow->rows(), 4);
  ASSERT_EQ(narrow->cols(), 2);
  for (Integer j = 1; j <= 6; ++j)
    for (Integer i = 1; i <= 2; ++i) {
      if (j <= 4) {
        EXPECT_EQ((*wide)(i, j), Real(10 * i + j));
      } else {
        EXPECT_TRUE(std::isnan((*wide)(i, j)));
      }
    }
  for (Integer j = 1; j <= 2; ++j)
    for (Integer i = 1; i <= 4; ++i) EXPECT_EQ((*narrow)(i, j), i <= 3 ? 10 * i + j : 0);
  num::RMatOwner none;
  // A negative row count gives 0 rows, while the column count of 3 is kept.
  const num::RMatOwner empty = num::reallocate_rm(none, -2, 3);
  EXPECT_EQ(empty->rows(), 0);
  EXPECT_EQ(empty->cols(), 3);
}

// A request beyond the memory budget stops through nrerror with the
// routine's own message; the old array is left as it was. Only matrices can
// ask for more than any machine holds (a vector of at most 2^31 - 1
// elements may fit); the vectors share the same allocation step.
TEST(Reallocate, BeyondTheMemoryBudgetStops) {
  // 2000000000 squared is about 4e18 elements, far beyond any memory, while each extent on its own
  // is still a valid Integer.
  const Integer huge = 2000000000;
  num::RMatOwner rm = std::make_unique<rt::Matrix<Real>>(1, 2);
  (*rm)(1, 1) = 1.0f;
  num::IMatOwner im;
  test::expect_nrerror([&] { num::reallocate_rm(rm, huge, huge); },
                       "reallocate_rm: problem in attempt to allocate memory");
  test::expect_nrerror([&] { num::reallocate_im(im, huge, 1000000); },
                       "reallocate_im: problem in attempt to allocate memory");
  // After the stop, rm still owns its original 1 x 2 matrix with the value it held.
  ASSERT_NE(rm, nullptr);
  EXPECT_EQ((*rm)(1, 1), 1.0f);
}

}  // namespace
