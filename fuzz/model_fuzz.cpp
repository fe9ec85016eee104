// Fuzz target of the model library's dialogue and printout, as the example
// caller runs them: the input is the model-entry channel (the answers, then
// the length n of a realisation and the lag bound). Every ending must be a
// stop or a failure; the sanitizers watch the rest. Models whose printout is
// merely slow (K above 50, a lag bound between 400 and 10^8, ARMA orders
// above 50, GARCH orders whose sum is between 13 and 46340) are passed over
// after their dialogue; the others, the extreme ones included, are printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "models/model_entry.hpp"
#include "models/properties.hpp"
#include "runtime/array.hpp"
#include "runtime/failure.hpp"
#include "runtime/reader.hpp"
#include "runtime/units.hpp"

namespace {

bool slow(rt::Integer k, rt::Integer lagmax, const models::ModelArrays& m) {
  const long long orders = static_cast<long long>(m.alpha.view().size()) + m.beta.view().size();
  return k > 50 || (lagmax > 400 && lagmax < 100000000) || m.a.view().size() > 50 || m.b.view().size() > 50 ||
         (orders > 12 && orders <= 46340);
}

void dialogue_and_printout() {
  rt::Real omega = 0, kappa = 0, sigma = 0;
  rt::Integer k = 0, n = 0, lagmax = 0;
  models::saisiemodele(omega, kappa, k, sigma);
  rt::read_integer(rt::Unit::model, n);
  rt::read_integer(rt::Unit::model, lagmax);
  models::ModelArrays& m = models::model_arrays();
  if (slow(k, lagmax, m)) return;
  models::ecrproprietes(m.a.view(), m.b.view(), omega, m.alpha.view(), m.beta.view(), kappa, k, sigma, n, lagmax);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::detail::cap_memory(64 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream answers(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream results, console;
  rt::connect_input(rt::Unit::model, &answers);
  rt::connect_output(rt::Unit::results, &results);
  rt::connect_output(rt::Unit::console, &console);
  try {
    dialogue_and_printout();
  } catch (const rt::Stop&) {
  } catch (const rt::Failure&) {
  }
  rt::close_all();
  models::reset_model_arrays();
  return 0;
}
