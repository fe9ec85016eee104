// Very robust covariance of the sample autocorrelations through the spectral
// density at frequency zero of a vector autoregression of the lagged products.
#pragma once

#include "runtime/array.hpp"

namespace ident {

using rt::Integer;

// rho(1..K), covrho (K x K) and the chosen order p; critere 2 is BIC, any
// other value AIC.
void covacfrob(rt::CRVec x, Integer& p, Integer rmax, rt::RMat covrho, rt::RVec rho, Integer critere);

}  // namespace ident
