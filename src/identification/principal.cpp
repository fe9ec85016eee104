#include "identification/principal.hpp"

namespace ident {

void principal() {}

}  // namespace ident
