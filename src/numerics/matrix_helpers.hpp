// Small dense-matrix helpers, vec/vech with the duplication and elimination
// matrices, Kronecker products and the matrix printout. Every routine that
// returns an array fills storage of the stated shape that the caller provides.
#pragma once

#include "runtime/array.hpp"

namespace num {

using rt::Integer;
using rt::Real;

void identity_matrix(Integer n, rt::RMat result);                   // n x n
void diag_matrix(rt::CRVec v, rt::RMat result);                     // n x n
void dyadic_product(rt::CRVec a, rt::CRVec b, rt::RMat result);     // m x p
void hadamard_v(rt::CRVec x, rt::CRVec y, rt::RVec result);         // length of x
void vectorize(rt::CRMat a, rt::RVec result);                       // m n
void half_vectorize(rt::CRMat a, rt::RVec result);                  // n(n+1)/2
void duplication_matrix_t(Integer n, rt::RMat result);              // n(n+1)/2 x n^2
void elimination_matrix(Integer n, rt::RMat result);                // n(n+1)/2 x n^2
void kron_vv(rt::CRVec x, rt::CRVec y, rt::RVec result);
void kron_vm(rt::CRVec x, rt::CRMat b, rt::RMat result);
void kron_mv(rt::CRMat a, rt::CRVec y, rt::RMat result);
void kron_mm(rt::CRMat a, rt::CRMat b, rt::RMat result);
Real trace(rt::CRMat a);
Real abs_sum_m(rt::CRMat a);
Real abs_sum_v(rt::CRVec v);
// Writes a on the results file, one record "(1x,40(f7.3,1x))" per row.
void print_matrix(rt::CRMat a);

}  // namespace num
