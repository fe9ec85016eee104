// proprietes: how a program uses the model library. It holds the model-entry
// dialogue with the answers on its standard input, asks for the length of a
// realisation and the lag bound of the Bartlett sums, and writes the model's
// theoretical properties to "proprietes.res" in the working directory.
//
// Exit status: 0 after the complete printout; 1 when the dialogue refuses an
// answer or a polynomial, or the printout stops (no fourth moment, n <= 0);
// 255 after an input/output or memory failure.
//
//   proprietes < proprietes_answers.txt
#include <iostream>

#include "models/model_entry.hpp"
#include "models/properties.hpp"
#include "runtime/format.hpp"
#include "runtime/reader.hpp"
#include "runtime/run.hpp"
#include "runtime/units.hpp"

namespace {

void proprietes() {
  rt::connect_input(rt::Unit::model, &std::cin);
  rt::open_results("proprietes.res");

  rt::Real omega = 0, kappa = 0, sigma = 0;
  rt::Integer k = 0;
  models::saisiemodele(omega, kappa, k, sigma);

  rt::Integer n = 0, lagmax = 0;
  rt::write_free(rt::Unit::console, "taille n de la realisation ?");
  rt::read_integer(rt::Unit::model, n);
  rt::write_free(rt::Unit::console, "lagmax ?");
  rt::read_integer(rt::Unit::model, lagmax);

  models::ModelArrays& m = models::model_arrays();
  models::ecrproprietes(m.a.view(), m.b.view(), omega, m.alpha.view(), m.beta.view(), kappa, k, sigma, n, lagmax);
}

}  // namespace

int main() { return rt::run_program(proprietes); }
