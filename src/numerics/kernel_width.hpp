// The vector units a kernel can be compiled for, and the choice among them at
// run time.
//
// A routine with vector kernels compiles each one for its unit by target
// options around its code (so the libraries need no special flags) and runs
// the widest one this processor has, unless told a width, which tests use to
// hold every width against the plain loop. All widths give the same bits.
//
// Widths: `scalar` runs anywhere (the plain loop); `sse2`, `avx2` (with FMA
// present, though the kernels that must round each product never fuse) and
// `avx512` (AVX-512F) are the x86-64 vector units of that name. On other
// processors or compilers only `scalar` is available.
#pragma once

#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Set where the x86-64 vector kernels are compiled.
#define LVQ_X86_KERNELS 1
#endif

namespace num {

enum class KernelWidth { scalar, sse2, avx2, avx512 };

// Whether this processor can run kernels of width w.
bool kernel_width_supported(KernelWidth w);
// The widths this processor can run, narrowest first (`scalar` always).
std::vector<KernelWidth> available_kernel_widths();
// The widest of them: what the kernels use unless told otherwise.
KernelWidth best_kernel_width();
const char* kernel_width_name(KernelWidth w);

}  // namespace num
