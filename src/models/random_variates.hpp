// The model library's uniform generator and the variates drawn from it.
//
// Every random quantity of the model library comes from one uniform
// sequence on [0, 1) shared by the whole process: std::mt19937 with its
// default seed. Nothing ever seeds it, so every run draws the same sequence.
// A draw keeps the top 24 bits of one 32-bit output, word / 2^32 rounded
// down to a multiple of 2^-24: a Real held exactly, 0 included and
// 1 - 2^-24 at most (a plain conversion of word / 2^32 to a Real would
// round the largest outputs up to 1.0).
//
// The variates consume draws in a fixed order, stated with each routine; a
// draw of exactly 0 is drawn again only where it would be divided by or taken
// the logarithm of.
#pragma once

#include <cstdint>
#include <vector>

#include "numerics/kernel_width.hpp"
#include "runtime/array.hpp"

namespace models {

using rt::Integer;
using rt::Real;

// The draw that one 32-bit generator output gives: (word >> 8) * 2^-24.
inline Real uniform_from_word(std::uint32_t word) { return Real(word >> 8) * 0x1p-24f; }

// The next draw of the process-wide sequence, in [0, 1).
Real uniform();

// A standard normal variate by the ratio of uniforms with quadratic bounds
// (Leva's constants). Each trial draws u (again while u = 0), then the draw
// that gives v = 1.7156 (U - 0.5); the result is v / u.
Real tirnorm();

// A standard exponential variate, -ln U, U drawn again while it is 0.
Real tirexp();

// A Student t variate with m degrees of freedom by a ratio-of-uniforms
// method; m = 1 is the Cauchy case. Each trial draws u (again while u = 0)
// and one more draw for v. The quick rejection test is used from m = 3 on
// only, where it is a bound of the density. Stops the run early (rt::stop,
// one-blank stop text) when m < 1, after writing "IMPERMISSIBLE DEGREES OF
// FREEDOM" on the results file.
Real tirstudent(Integer m);

// Sets all of e to 0; when flag is 0, then fills e(1), e(2), ... e(n) in that
// order with tirnorm draws. When n exceeds size(e) only the size(e) elements
// that exist are drawn; flag not 0 draws nothing.
void tirbruit(rt::RVec e, Integer flag, Integer n);

// Hooks for tests; no routine of the system calls them.
namespace testing {

// Puts the generator back to its starting state and drops scripted words.
void reset_uniform();

// Refills the generator's word buffer with the routine of width w (the widest
// this processor has unless told), for tests that hold every width against
// std::mt19937. The words drawn are the same whichever width runs.
void use_uniform_width(num::KernelWidth w);

// The next draws take these 32-bit outputs, in order, before the generator
// resumes where it was.
void script_uniform(const std::vector<std::uint32_t>& words);

}  // namespace testing

}  // namespace models
