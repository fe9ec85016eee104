// Partial autocorrelations by the Durbin-Levinson recursion and their
// covariance by the delta method.
#pragma once

#include "runtime/array.hpp"

namespace ident {

// r(1..K) and covr = J covrho J', J = dr/drho.
void covautocorpar(rt::CRVec rho, rt::CRMat covrho, rt::RVec r, rt::RMat covr);

}  // namespace ident
