// Inverse and determinant of a square Real matrix by LU decomposition with
// implicit partial pivoting, and a second determinant by Crout's loop form.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Real;

// ainv = inverse of a (n x n, n = rows of a). Stops through nrerror with
// "singular matrix in ludcmp" on a row of zeros.
void matinv(rt::CRMat a, rt::RMat ainv);
// Determinant of a (n x n); 1 for n = 0. Same stop as matinv.
Real det(rt::CRMat a);
// Determinant by Crout's loop form; writes "singular matrix." on the results
// file for each row of zeros and goes on.
Real det_crout(rt::CRMat a);

// a becomes the LU factor of the row-permuted matrix; indx the exchanges; d the parity.
void ludcmp(rt::RMat a, rt::IVec indx, Real& d);
// Solves with the factor of ludcmp; b becomes the solution.
void lubksb(rt::CRMat a, rt::CIVec indx, rt::RVec b);
// Loop-form decomposition of a into lu (same order); d the parity.
void ludcmp_crout(rt::CRMat a, rt::RMat lu, Real& d);

}  // namespace num
