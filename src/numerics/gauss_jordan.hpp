// Gauss-Jordan elimination with full pivoting: the array form `gaussj` and
// the loop-form routines with a soft failure on the auxiliary channel.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;

// a (n x n) becomes its inverse and b (n x m) becomes a^-1 b. Stops through
// nrerror with "gaussj: singular matrix (1)" or "gaussj: singular matrix (2)".
void gaussj(rt::RMat a, rt::RMat b);

// Loop forms: order n and m right-hand columns given explicitly; on a
// singular pivot they write "matrice singuliere" on the auxiliary channel and
// return.
void gj_invert(rt::CRMat a, rt::CRMat b, Integer n, Integer m, rt::RMat result);
void gj_matinv(rt::CRMat a, rt::RMat result);
void gj_solve(rt::CRMat a, rt::CRMat b, Integer n, Integer m, rt::RMat result);
void gj_inplace(rt::RMat a, rt::RMat b, Integer n, Integer m);

}  // namespace num
