// The expected printouts of the model printout tests and of the example
// program on its shipped answers (examples/proprietes_answers.txt: an
// ARMA(1,1) a = 0.5, b = 0.3 with GARCH(1,1) noise omega = 0.1, alpha = 0.1,
// beta = 0.8, kappa = 3; K = 12, n = 1000, lagmax = 30). Their numbers are
// checked against the double-precision reference of arma_garch_reference.hpp
// by properties_test. Written here in UTF-8 with LF line ends; the report
// holds them in Latin-1 with CR LF.
#pragma once

#include <string>

namespace test {

// Text with LF line ends turned into records ending in CR LF.
inline std::string crlf(const std::string& text) {
  // Puts a CR before each LF, so "a\nb\n" becomes "a\r\nb\r\n". Text without an LF comes back
  // unchanged, and a CR already in the text is kept, so "\r\n" would become "\r\r\n"; the raw
  // strings below hold no CR.
  std::string s;
  for (char c : text) {
    // The CR is appended before the LF itself, giving the CR LF order of the report's record ends.
    if (c == '\n') s += '\r';
    s += c;
  }
  // The raw strings below start with a blank before their first line break and end with a line
  // break before their closing delimiter, so the first record is " " and the last record ends in
  // CR LF. The text is still UTF-8, so tests pass it through latin1 before comparing it with a
  // results file.
  return s;
}

// The summary of the dialogue on the shipped answers.
inline const std::string kShippedSummary = crlf(R"( 
 
     ______________________________________________
             Modele ARMA-GARCH                     
     ______________________________________________
 
 
                  Paramètres ARMA
 
 
           X(t)-0.500 X(t-1)
          =Z(t)-0.300 Z(t-1)
 
 La variance de Z(t) vaut  1.00000
 
 racines du polynome AR: (2.00000,0.000000)
 racines du polynome MA: (3.33333,0.000000)
 
 
                   Paramètres GARCH
 
  Z(t)=h(t)^{1/2}eta(t),   eta(t) iid,  Ee(t)=Ee(t)^3=0,   Ee(t)^2=1,    Ee(t)^4=  3.00000
 
          h(t)=+0.100+0.100Z^2(t-1)
               +0.800 h(t-1)
)");

// The printout of the shipped model.
inline const std::string kShippedProperties = crlf(R"( 
 Le bruit possede des moments d'ordre 4
 
 
     ______________________________________________
             Ecritures AR et MA infini             
     ______________________________________________
 
 
 
 representation MA infinie :  
  X(t)=Z(t)+0.200 Z(t-1) +0.100 Z(t-2) +0.050 Z(t-3) +0.025 Z(t-4) +0.012 Z(t-5) +0.006 Z(t-6) +0.003 Z(t-7) +0.002 Z(t-8) +0.001 Z(t-9) +...
 
 representation AR infinie :  
  Z(t)=X(t)-0.200 X(t-1) -0.060 X(t-2) -0.018 X(t-3) -0.005 X(t-4) -0.002 X(t-5) -0.000 X(t-6) -0.000 X(t-7) -0.000 X(t-8) -0.000 X(t-9) +...
 
 
     ____________________________________________________________________________________________
          Fonctions d'autocovariance, d'autocorrelation et d'autocorrelation partielle           
     ____________________________________________________________________________________________
 
 
 Fonction d'autocovariance de X:
  0.11E+01  0.23E+00  0.11E+00  0.57E-01  0.28E-01  0.14E-01  0.71E-02  0.35E-02  0.18E-02  0.89E-03  0.44E-03  0.22E-03  0.11E-03
 
 Fonction d'autocorrelation de X:
   0.215   0.108   0.054   0.027   0.013   0.007   0.003   0.002   0.001   0.000   0.000   0.000
 
 Fonction d'autocorrelation partielle de X:
   0.215   0.064   0.019   0.006   0.002   0.001   0.000   0.000   0.000   0.000   0.000   0.000
 
 Fonction d'autocovariance du carre du bruit:
  0.24E+01  0.33E+00  0.30E+00  0.27E+00  0.24E+00  0.22E+00  0.19E+00  0.18E+00  0.16E+00  0.14E+00  0.13E+00  0.11E+00  0.10E+00
 
 Fonction d'autocorrelation du carre du bruit:
   0.140   0.126   0.113   0.102   0.092   0.083   0.074   0.067   0.060   0.054   0.049   0.044
 
 Fonction d'autocorrelation partielle du carre du bruit:
   0.140   0.109   0.085   0.067   0.053   0.043   0.034   0.027   0.022   0.017   0.014   0.011
 
 
 
     ____________________________________________________________________________________________
                Matrice de variance asymptotique des autocorrelations empiriques                 
                               Formule de bartlett generalisee                                   
     ____________________________________________________________________________________________
 
 
 lagmax,lagsuf1,lagsuf2=  30  16  31
   1.455   0.631   0.374   0.216   0.122   0.068   0.037   0.020   0.011   0.006   0.003   0.002
   0.631   1.451   0.629   0.370   0.213   0.120   0.067   0.037   0.020   0.011   0.006   0.003
   0.374   0.629   1.423   0.617   0.363   0.209   0.118   0.065   0.036   0.020   0.011   0.006
   0.216   0.370   0.617   1.394   0.605   0.356   0.205   0.115   0.064   0.035   0.019   0.010
   0.122   0.213   0.363   0.605   1.367   0.593   0.350   0.201   0.113   0.063   0.035   0.019
   0.068   0.120   0.209   0.356   0.593   1.342   0.583   0.344   0.198   0.112   0.062   0.034
   0.037   0.067   0.118   0.205   0.350   0.583   1.320   0.574   0.339   0.195   0.110   0.061
   0.020   0.037   0.065   0.115   0.201   0.344   0.574   1.301   0.566   0.334   0.192   0.109
   0.011   0.020   0.036   0.064   0.113   0.198   0.339   0.566   1.283   0.559   0.330   0.190
   0.006   0.011   0.020   0.035   0.063   0.112   0.195   0.334   0.559   1.267   0.552   0.326
   0.003   0.006   0.011   0.019   0.035   0.062   0.110   0.192   0.330   0.552   1.253   0.546
   0.002   0.003   0.006   0.010   0.019   0.034   0.061   0.109   0.190   0.326   0.546   1.240
 
 
     ____________________________________________________________________________________________
                Intervalle de confiance a 95% pour les autocorrelations empiriques               
                               Formule de bartlett generalisee                                   
     ____________________________________________________________________________________________
 
 
 Pour une realisation de taille n=   1000
 
 
 Lag         borne inf            centre             borne sup
     
  1                 0.140                 0.215                 0.290
  2                 0.033                 0.108                 0.182
  3                -0.020                 0.054                 0.128
  4                -0.046                 0.027                 0.100
  5                -0.059                 0.013                 0.086
  6                -0.065                 0.007                 0.079
  7                -0.068                 0.003                 0.075
  8                -0.069                 0.002                 0.072
  9                -0.069                 0.001                 0.071
 10                -0.069                 0.000                 0.070
 11                -0.069                 0.000                 0.070
 12                -0.069                 0.000                 0.069
     0.140,    0.033,   -0.020,   -0.046,   -0.059,   -0.065,   -0.068,   -0.069,   -0.069,   -0.069,   -0.069,   -0.069,
     0.215,    0.108,    0.054,    0.027,    0.013,    0.007,    0.003,    0.002,    0.001,    0.000,    0.000,    0.000,
     0.290,    0.182,    0.128,    0.100,    0.086,    0.079,    0.075,    0.072,    0.071,    0.070,    0.070,    0.069,
 
 
     ____________________________________________________________________________________________
          Intervalle de confiance a 95% pour les autocorrelations partielles empiriques          
                               Formule de bartlett generalisee                                   
     ____________________________________________________________________________________________
 
 
 Pour une realisation de taille n=   1000
 
 
 Lag         borne inf            centre             borne sup
     
  1                 0.140                 0.215                 0.290
  2                -0.006                 0.064                 0.135
  3                -0.050                 0.019                 0.089
  4                -0.063                 0.006                 0.075
  5                -0.067                 0.002                 0.070
  6                -0.067                 0.001                 0.068
  7                -0.067                 0.000                 0.067
  8                -0.067                 0.000                 0.067
  9                -0.066                 0.000                 0.066
 10                -0.066                 0.000                 0.066
 11                -0.065                 0.000                 0.065
 12                -0.065                 0.000                 0.065
     0.140,   -0.006,   -0.050,   -0.063,   -0.067,   -0.067,   -0.067,   -0.067,   -0.066,   -0.066,   -0.065,   -0.065,
     0.215,    0.064,    0.019,    0.006,    0.002,    0.001,    0.000,    0.000,    0.000,    0.000,    0.000,    0.000,
     0.290,    0.135,    0.089,    0.075,    0.070,    0.068,    0.067,    0.067,    0.066,    0.066,    0.065,    0.065,
)");

// The AR(1) a = 0.5 with ARCH(1) noise omega = 0.7, alpha = 0.3, kappa = 3;
// K = 3, n = 100, lagmax = 10.
inline const std::string kArOneProperties = crlf(R"( 
 Le bruit possede des moments d'ordre 4
 
 
     ______________________________________________
             Ecritures AR et MA infini             
     ______________________________________________
 
 
 
 representation MA infinie :  
  X(t)=Z(t)+0.500 Z(t-1) +0.250 Z(t-2) +0.125 Z(t-3) +0.063 Z(t-4) +0.031 Z(t-5) +0.016 Z(t-6) +0.008 Z(t-7) +0.004 Z(t-8) +0.002 Z(t-9) +...
 
 representation AR infinie :  
  Z(t)=X(t)-0.500 X(t-1) +0.000 X(t-2) +0.000 X(t-3) +0.000 X(t-4) +0.000 X(t-5) +0.000 X(t-6) +0.000 X(t-7) +0.000 X(t-8) +0.000 X(t-9) +...
 
 
     ____________________________________________________________________________________________
          Fonctions d'autocovariance, d'autocorrelation et d'autocorrelation partielle           
     ____________________________________________________________________________________________
 
 
 Fonction d'autocovariance de X:
  0.13E+01  0.67E+00  0.33E+00  0.17E+00
 
 Fonction d'autocorrelation de X:
   0.500   0.250   0.125
 
 Fonction d'autocorrelation partielle de X:
   0.500   0.000   0.000
 
 Fonction d'autocovariance du carre du bruit:
  0.27E+01  0.82E+00  0.25E+00  0.74E-01
 
 Fonction d'autocorrelation du carre du bruit:
   0.300   0.090   0.027
 
 Fonction d'autocorrelation partielle du carre du bruit:
   0.300   0.000  -0.000
 
 
 
     ____________________________________________________________________________________________
                Matrice de variance asymptotique des autocorrelations empiriques                 
                               Formule de bartlett generalisee                                   
     ____________________________________________________________________________________________
 
 
 lagmax,lagsuf1,lagsuf2=  10  11  11
   1.250   1.075   0.736
   1.075   1.662   1.328
   0.736   1.328   1.707
 
 
     ____________________________________________________________________________________________
                Intervalle de confiance a 95% pour les autocorrelations empiriques               
                               Formule de bartlett generalisee                                   
     ____________________________________________________________________________________________
 
 
 Pour une realisation de taille n=   100
 
 
 Lag         borne inf            centre             borne sup
     
  1                 0.281                 0.500                 0.719
  2                -0.003                 0.250                 0.503
  3                -0.131                 0.125                 0.381
     0.281,   -0.003,   -0.131,
     0.500,    0.250,    0.125,
     0.719,    0.503,    0.381,
 
 
     ____________________________________________________________________________________________
          Intervalle de confiance a 95% pour les autocorrelations partielles empiriques          
                               Formule de bartlett generalisee                                   
     ____________________________________________________________________________________________
 
 
 Pour une realisation de taille n=   100
 
 
 Lag         borne inf            centre             borne sup
     
  1                 0.281                 0.500                 0.719
  2                -0.228                 0.000                 0.228
  3                -0.206                 0.000                 0.206
     0.281,   -0.228,   -0.206,
     0.500,    0.000,    0.000,
     0.719,    0.228,    0.206,
)");

}  // namespace test
