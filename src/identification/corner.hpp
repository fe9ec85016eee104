// The corner method: studentised corner tables and candidate ARMA and GARCH
// orders written on the results file.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;

void coinarma(rt::CRVec rho, rt::CRMat covrho, Integer n);
void coingarch(rt::CRVec rho, rt::CRMat covrho, Integer n);

}  // namespace ident
