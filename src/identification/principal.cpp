#include "identification/principal.hpp"

#include <algorithm>

#include "identification/bartlett.hpp"
#include "identification/corner.hpp"
#include "identification/partial_autocorrelation.hpp"
#include "identification/report.hpp"
#include "identification/robust.hpp"
#include "identification/statistics.hpp"
#include "runtime/failure.hpp"
#include "runtime/format.hpp"
#include "runtime/reader.hpp"

namespace ident {

using rt::Integer;
using rt::Real;
using rt::Unit;

namespace {

constexpr const char* kResultsFile = "lorvenquastile.res";
constexpr const char* kDataFile = "lorvenquastile.don";

// One question on the console, one Integer answer. An answer that is a null
// value or a slash leaves the answer at 0.
Integer ask(std::string_view text1, std::string_view text2 = {}) {
  if (text2.empty()) {
    rt::write_free(Unit::console, text1);
  } else {
    rt::write_free(Unit::console, text1, text2);
  }
  Integer answer = 0;
  rt::read_integer(Unit::console, answer);
  return answer;
}

// serie(t) minus its mean, each difference rounded to a Real.
rt::Vector<Real> centred(rt::CRVec serie) {
  Real mean = moyenne(serie);
  rt::Vector<Real> x(serie.size());
  for (Integer t = 1; t <= serie.size(); ++t) x(t) = rt::to_real(double(serie(t)) - mean);
  return x;
}

// The squares innov(t)^2, t = ordre+1..n, rounded to Reals.
rt::Vector<Real> squares(rt::CRVec innov, Integer ordre) {
  rt::Vector<Real> sq(innov.size() - ordre);
  for (Integer t = ordre + 1; t <= innov.size(); ++t) sq(t - ordre) = rt::to_real(double(innov(t)) * innov(t));
  return sq;
}

void write_statistics_heading() {
  const std::string r47 = rule(47);
  rt::write_free(Unit::results, r47);
  rt::write_free(Unit::results, padded(9, "Statistiques élementaires", 13));
  rt::write_free(Unit::results, r47);
  rt::write_free(Unit::results);
  rt::write_free(Unit::results);
}

// Count pass then read pass over the data file.
rt::Vector<Real> read_series() {
  const Integer n = rt::count_values(Unit::data);
  rt::write_free(Unit::results, "nombre de données :", n);
  rt::rewind(Unit::data);
  rt::Vector<Real> serie(n);
  for (Integer t = 1; t <= n; ++t) rt::read_real(Unit::data, serie(t));
  return serie;
}

}  // namespace

void principal() {
  rt::open_results(kResultsFile, kDataFile);
  rt::open_data(kDataFile);
  write_statistics_heading();
  rt::Vector<Real> serie = read_series();
  const Integer n = serie.size();

  Real mean = moyenne(serie);
  rt::write_free(Unit::results);
  rt::write_free(Unit::results, "moyenne des données :", mean);
  Real sd = ecartype(serie);
  rt::write_free(Unit::results);
  rt::write_free(Unit::results, "écart-type des données :", sd);

  const Integer k = ask("nombre d'autocorrelations a prendre en compte ?");
  const Integer kk = std::max<Integer>(k, 0);
  // The matrices first: a K too large for them fails before the rest is taken.
  rt::Matrix<Real> covrho(kk, kk), covr(kk, kk);
  rt::Vector<Real> innov(n), carinnov(n), rho(kk), r(kk);

  const Integer methode = ask("methode utilisee pour estimer les covariances entre autocovariances empiriques ? ",
                              "(2=formule de bartlett generalisee, 3=methode tres robuste) ");
  const Integer rmax = 20;
  const Integer ordremax = 30;
  const Integer lagmax = std::min<Integer>(n / 2, 300);

  // The generalised-Bartlett estimate and the partial autocorrelations.
  Integer ordre = -1, ordre_squares = 0;
  {
    rt::Vector<Real> x = centred(serie);
    bartlettgen(x, covrho, rho, lagmax, ordremax, ordre, ordre_squares, innov, methode);
  }
  // Without an AR approximation (30 values or fewer) nothing that follows
  // can be computed: its diagnostic line stands in the report and the run
  // ends early.
  if (ordre < 0 || ordre >= n) rt::stop(" ");
  covautocorpar(rho, covrho, r, covr);

  if (methode == 2) {
    write_interval_block(interval_block(1), rho, covrho, n);
    write_interval_block(interval_block(2), r, covr, n);
    write_corner_heading(corner_heading(1));
    coinarma(rho, covrho, n);
  }

  Integer critere = 0, chosen_order = 0;
  if (methode == 3) {
    critere = ask("Critere d'information utilise pour selectionner un AR ",
                  "qui ajuste la serie ? (1 pour AIC, 2 pour BIC) ");
    {
      rt::Vector<Real> x = centred(serie);
      covacfrob(x, chosen_order, rmax, covrho, rho, critere);
    }
    write_interval_block(interval_block(3), rho, covrho, n);
    write_interval_block(interval_block(4), r, covr, n);
    write_corner_heading(corner_heading(2));
    coinarma(rho, covrho, n);
  }

  critere = ask("Critere d'information pour selectionner le modele AR multivarie (1 pour AIC, 2 pour BIC)?");

  // The standardised squared innovations.
  const Real m2 = moyenne(squares(innov, ordre));
  const Real s2 = ecartype(squares(innov, ordre));
  for (Integer t = ordre + 1; t <= n; ++t)
    carinnov(t) = rt::to_real((double(innov(t)) * innov(t) - m2) / s2);

  covacfrob(carinnov.section(ordre + 1, n), chosen_order, rmax, covrho, rho, critere);
  covautocorpar(rho, covrho, r, covr);
  write_interval_block(interval_block(5), rho, covrho, n);
  write_interval_block(interval_block(6), r, covr, n);
  write_corner_heading(corner_heading(3));
  coingarch(rho, covrho, n);

  rt::final_stop(" ");
}

}  // namespace ident
