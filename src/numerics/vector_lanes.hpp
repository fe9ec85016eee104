// The vector operations that the kernels of several routines share, one
// struct per kernel width (numerics/kernel_width.hpp): D holds kLanes
// doubles, F the same number of Reals. A kernel's traits derive from the
// struct of its width and add what only that kernel needs.
//
// Each struct is compiled for its vector unit by the target options around
// it; code that uses one must be compiled under the same options (Sse2: none,
// Avx2: "avx2,fma", Avx512: "avx512f") so that the operations inline. No
// operation here fuses a multiply with an addition.
#pragma once

#include "numerics/kernel_width.hpp"

#ifdef LVQ_X86_KERNELS
#include <immintrin.h>
#endif

namespace num::lanes {

// One lane: the plain operations, each rounded where the type says.
struct Scalar {
  using D = double;
  using F = float;
  static constexpr int kLanes = 1;
  static F zero_f() { return 0.0f; }
  static F load_f(const float* p) { return *p; }
  static void store_f(float* p, F x) { *p = x; }
  static F splat_f(float x) { return x; }
  static F mul_f(F a, F b) { return F(double(a) * b); }
  static D f_to_d(F a) { return a; }
  static F d_to_f(D x) { return F(x); }
  static D splat_d(double x) { return x; }
  static D mul_d(D a, D b) { return a * b; }
  static D add_d(D a, D b) { return a + b; }
};

#ifdef LVQ_X86_KERNELS

// SSE2 (every x86-64 processor): two lanes, the Reals in the low half of a
// float vector.
struct Sse2 {
  using D = __m128d;
  using F = __m128;
  static constexpr int kLanes = 2;
  static F zero_f() { return _mm_setzero_ps(); }
  static F load_f(const float* p) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
  static void store_f(float* p, F x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(x)); }
  static F splat_f(float x) { return _mm_set1_ps(x); }
  static F mul_f(F a, F b) { return _mm_mul_ps(a, b); }
  static D f_to_d(F a) { return _mm_cvtps_pd(a); }
  static F d_to_f(D x) { return _mm_cvtpd_ps(x); }
  static D splat_d(double x) { return _mm_set1_pd(x); }
  static D mul_d(D a, D b) { return _mm_mul_pd(a, b); }
  static D add_d(D a, D b) { return _mm_add_pd(a, b); }
};

#pragma GCC push_options
#pragma GCC target("avx2,fma")
// AVX2: four lanes.
struct Avx2 {
  using D = __m256d;
  using F = __m128;
  static constexpr int kLanes = 4;
  static F zero_f() { return _mm_setzero_ps(); }
  static F load_f(const float* p) { return _mm_loadu_ps(p); }
  static void store_f(float* p, F x) { _mm_storeu_ps(p, x); }
  static F splat_f(float x) { return _mm_set1_ps(x); }
  static F mul_f(F a, F b) { return _mm_mul_ps(a, b); }
  static D f_to_d(F a) { return _mm256_cvtps_pd(a); }
  static F d_to_f(D x) { return _mm256_cvtpd_ps(x); }
  static D splat_d(double x) { return _mm256_set1_pd(x); }
  static D mul_d(D a, D b) { return _mm256_mul_pd(a, b); }
  static D add_d(D a, D b) { return _mm256_add_pd(a, b); }
};
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
// AVX-512: eight lanes. The conversions go through their zero-masking forms
// with every lane selected (the same instruction): the plain forms pass an
// undefined vector that GCC 12 warns about.
struct Avx512 {
  using D = __m512d;
  using F = __m256;
  static constexpr int kLanes = 8;
  static F zero_f() { return _mm256_setzero_ps(); }
  static F load_f(const float* p) { return _mm256_loadu_ps(p); }
  static void store_f(float* p, F x) { _mm256_storeu_ps(p, x); }
  static F splat_f(float x) { return _mm256_set1_ps(x); }
  static F mul_f(F a, F b) { return _mm256_mul_ps(a, b); }
  static D f_to_d(F a) { return _mm512_maskz_cvtps_pd(__mmask8(0xFF), a); }
  static F d_to_f(D x) { return _mm512_maskz_cvtpd_ps(__mmask8(0xFF), x); }
  static D splat_d(double x) { return _mm512_set1_pd(x); }
  static D mul_d(D a, D b) { return _mm512_mul_pd(a, b); }
  static D add_d(D a, D b) { return _mm512_add_pd(a, b); }
};
#pragma GCC pop_options

#endif  // LVQ_X86_KERNELS

}  // namespace num::lanes
