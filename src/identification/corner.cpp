// The ARMA and GARCH corner methods. They share the studentised table, the
// significance levels, the table and list writers and the corner search;
// what differs (headings, row indent, list title, the bounds of the search
// and the translation of a corner into models) is gathered in one Method
// record per method.
#include "identification/corner.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "identification/corner_table.hpp"
#include "runtime/format.hpp"

namespace ident {

namespace {

// Significance levels, from the loosest to the strictest: the level printed
// and the two-sided standard normal bound that |t| must exceed.
struct Level {
  Real proba;
  Real crit;
};
constexpr Level kLevels[] = {{0.2f, 1.28156f},  {0.1f, 1.64485f},   {0.05f, 1.95996f},  {0.02f, 2.32635f},
                             {0.01f, 2.57583f}, {0.005f, 2.80703f}, {0.002f, 3.09023f}, {0.001f, 3.29053f},
                             {0.0001f, 3.71902f}, {0.00001f, 4.26489f}};

constexpr std::string_view kModelsLayout = R"lay((1x,f9.6,f8.2,6(3x,a1,i2,",",i2,a1)/(8(3x,a1,i2,",",i2,a1))))lay";
constexpr std::string_view kNoModelLayout = R"lay((1x,f9.6,f8.2,5x,"NO MODEL HAS BEEN FOUND"))lay";

enum class Kind { arma, garch };

struct Method {
  Kind kind;
  std::string_view header;   // column labels, items 1..K
  std::string_view row;      // one order i and its values t(i,1..K-i+1)
  std::string_view title;    // empty line, then the list title
  std::string_view heading;  // the column heading of the lists
};

constexpr Method kArma = {
    Kind::arma,
    R"lay(("  .p.|.q.",9(".",i1,"..."),16(i2,"...")/(5x,25i5)))lay",
    R"lay((2x,i2," | ",24f5.1/(5x,25f5.1)))lay",
    R"lay((1x,/,1x,"ARMA(P,Q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL"))lay",
    R"lay((3x,"PROBA",5x,"CRIT",12x,"MODELS FOUND  "))lay",
};

constexpr Method kGarch = {
    Kind::garch,
    R"lay((".max(p,q).|.p.",9(".",i1,"..."),16(i2,"...")/(5x,25i5)))lay",
    R"lay((7x,i2," | ",24f5.1/(5x,25f5.1)))lay",
    R"lay((1x,/,1x,"GARCH(p,q) MODELS FOUND WITH GIVEN SIGNIFICANCE LEVEL"))lay",
    R"lay((3x,"PROBA",5x,"CRIT",12x,"MODELS FOUND"))lay",
};

void write_table(rt::CRMat t, const Method& method) {
  const Integer K = t.rows();
  std::vector<rt::Item> labels;
  for (Integer k = 1; k <= K; ++k) labels.push_back(rt::make_item(k));
  rt::write_fixed(rt::Unit::results, method.header, labels);
  for (Integer i = 1; i <= K; ++i) {
    std::vector<rt::Item> items{rt::make_item(i)};
    for (Integer j = 1; j <= K - i + 1; ++j) items.push_back(rt::make_item(t(i, j)));
    rt::write_fixed(rt::Unit::results, method.row, items);
  }
}

void search_corners(rt::CRMat S, Real crit, rt::IVec P, rt::IVec Q, Integer& count, Kind kind) {
  const Integer K = S.rows();
  // M(a,b) = the largest |S(a..K, b..K)|, 0 beyond the last row or column.
  // fmax returns its other argument when one is NaN: NaN elements are passed
  // over, so a NaN can neither make a block significant nor hide a
  // significant element of the same block.
  rt::Matrix<Real> M(K + 1, K + 1);
  for (Integer a = K + 1; a >= 1; --a) {
    for (Integer b = K + 1; b >= 1; --b) {
      M(a, b) = (a > K || b > K) ? Real(0.0) : std::fmax(std::fabs(S(a, b)), std::fmax(M(a + 1, b), M(a, b + 1)));
    }
  }

  count = 0;
  Integer qbound = K;
  for (Integer p = (kind == Kind::arma ? 0 : 1); p <= K - 1; ++p) {
    const Integer h = std::min(kind == Kind::arma ? K - 1 - p : p, qbound - 1);
    for (Integer q = h; q >= 0; --q) {
      if (crit < M(p + 1, q + 1)) break;
      if (q == h) {
        ++count;
        P(count) = p;
      }
      Q(count) = q;
      qbound = q;
    }
  }
}

// The items "(", p, q, ")" of each model that the corner (p,q) stands for.
void append_models(Kind kind, Integer p, Integer q, std::vector<rt::Item>& items) {
  auto model = [&items](Integer first, Integer second) {
    items.push_back(rt::make_item("("));
    items.push_back(rt::make_item(first));
    items.push_back(rt::make_item(second));
    items.push_back(rt::make_item(")"));
  };
  if (kind == Kind::arma) {
    model(p, q);
  } else if (q < p) {
    model(q, p);
  } else {
    for (Integer k = 1; k <= p; ++k) model(p, k);
  }
}

void write_lists(rt::CRMat T, const Method& method) {
  const Integer K = T.rows();
  rt::write_fixed(rt::Unit::results, method.title, {});
  rt::write_fixed(rt::Unit::results, method.heading, {});

  rt::Matrix<Real> S(K, K);
  for (Integer j = 1; j <= K; ++j) {
    for (Integer i = 1; i <= K; ++i) S(i, j) = i + j <= K + 1 ? T(i, j) : Real(0.0);
  }
  rt::Vector<Integer> P(K), Q(K);
  for (const Level& level : kLevels) {
    Integer count = 0;
    search_corners(S, level.crit, P, Q, count, method.kind);
    std::vector<rt::Item> items{rt::make_item(level.proba), rt::make_item(level.crit)};
    if (count == 0) {
      rt::write_fixed(rt::Unit::results, kNoModelLayout, items);
      continue;
    }
    for (Integer k = 1; k <= count; ++k) append_models(method.kind, P(k), Q(k), items);
    rt::write_fixed(rt::Unit::results, kModelsLayout, items);
  }
}

void run_method(rt::CRVec rho, rt::CRMat covrho, Integer n, const Method& method) {
  const Integer K = rho.size();
  rt::Matrix<Real> t(K, K + 1, 1, 0);  // column 0 and the rest outside the triangle stay unset
  studentised_corner_table(rho, covrho, n, t);
  write_table(t, method);
  write_lists(t.view().block(1, K, 1, K), method);
}

}  // namespace

void coinarma(rt::CRVec rho, rt::CRMat covrho, Integer n) { run_method(rho, covrho, n, kArma); }
void coingarch(rt::CRVec rho, rt::CRMat covrho, Integer n) { run_method(rho, covrho, n, kGarch); }

void ecrcoin(rt::CRMat t) { write_table(t, kArma); }
void ecrcoin2(rt::CRMat t) { write_table(t, kGarch); }

void listecoin(rt::CRMat T) { write_lists(T, kArma); }
void listecoin2(rt::CRMat T) { write_lists(T, kGarch); }

void ordrescoin(rt::CRMat S, Real crit, rt::IVec P, rt::IVec Q, Integer& count) {
  search_corners(S, crit, P, Q, count, Kind::arma);
}
void ordrescoin2(rt::CRMat S, Real crit, rt::IVec P, rt::IVec Q, Integer& count) {
  search_corners(S, crit, P, Q, count, Kind::garch);
}

}  // namespace ident
