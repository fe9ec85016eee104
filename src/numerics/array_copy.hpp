// Copies, exchanges and reallocation of arrays in several element types.
//
// Type letters: r Real, d Double, i Integer, c Complex, z double-precision
// complex, h one-character text; v a Vector, m a Matrix. The real-vector
// exchange `exchange_rv` lives with the pivoting helpers (pivot.hpp).
//
// Decisions of this library: two arrays to exchange must have one length
// (one shape), and a mask the same length (shape) as well. Anything else is a
// programming error that stops through assert_eq2 with the routine's name as
// tag before any element changes.
#pragma once

#include <memory>

#include "numerics/element_types.hpp"

namespace num {

// destination(1..copied) = source(1..copied), copied = min(size(source),
// size(destination)); left = size(source) - copied. Nothing else of
// destination is written.
void copy_rv(rt::CRVec source, rt::RVec destination, Integer& copied, Integer& left);
void copy_dv(CDVec source, DVec destination, Integer& copied, Integer& left);
void copy_iv(rt::CIVec source, rt::IVec destination, Integer& copied, Integer& left);

// to(i, j) = from(i, j) over the shape of from; to must be at least as large.
// Nothing else of to is written.
void copy_matrix(rt::CRMat from, rt::RMat to);

// a and b exchange their values.
void exchange_i(Integer& a, Integer& b);
void exchange_r(Real& a, Real& b);
void exchange_c(Complex& a, Complex& b);
void exchange_z(DComplex& a, DComplex& b);

// a and b exchange every element. Stops through assert_eq2 (tag: the
// routine's name) when their lengths, or their row or column counts, differ.
void exchange_cv(CVec a, CVec b);
void exchange_zv(ZVec a, ZVec b);
void exchange_cm(CMat a, CMat b);
void exchange_zm(ZMat a, ZMat b);

// a and b exchange their values only when mask is exactly 1 (any other
// value, non-zero ones included, leaves both unchanged).
void exchange_masked_r(Real& a, Real& b, Logical mask);
// a(i) and b(i) (a(i,j) and b(i,j)) exchange where the mask element is
// non-zero; elsewhere nothing is read or written. Stops through assert_eq2
// (tag: the routine's name) when a, b and mask differ in length or shape.
void exchange_masked_rv(rt::RVec a, rt::RVec b, rt::CLVec mask);
void exchange_masked_rm(rt::RMat a, rt::RMat b, CLMat mask);

// A new array of max(n, 0) elements (max(n, 0) x max(m, 0)) holding the
// leading elements (the leading block) of old at the same places; the other
// elements hold the undefined value of their type (NaN for Reals, 0 for
// Integers and texts). old is released and left null; a null old gives the
// new array alone. A request that the memory budget cannot hold stops
// through nrerror with "<routine>: problem in attempt to allocate memory",
// old then being left as it was.
using RVecOwner = std::unique_ptr<rt::Vector<Real>>;
using IVecOwner = std::unique_ptr<rt::Vector<Integer>>;
using HVecOwner = std::unique_ptr<rt::Vector<char>>;
using RMatOwner = std::unique_ptr<rt::Matrix<Real>>;
using IMatOwner = std::unique_ptr<rt::Matrix<Integer>>;
RVecOwner reallocate_rv(RVecOwner& old, Integer n);
IVecOwner reallocate_iv(IVecOwner& old, Integer n);
HVecOwner reallocate_hv(HVecOwner& old, Integer n);
RMatOwner reallocate_rm(RMatOwner& old, Integer n, Integer m);
IMatOwner reallocate_im(IMatOwner& old, Integer n, Integer m);

}  // namespace num
