/*
 * Reports which vector widths this processor can run, testing CPU features at run time through the
 * GCC builtin, but only where the x86 kernels are compiled; elsewhere every width except scalar
 * falls to the default and is unsupported. available_kernel_widths keeps the enum order, so the
 * widest supported width is always last.
 */
#include "numerics/kernel_width.hpp"

namespace num {

bool kernel_width_supported(KernelWidth w) {
  switch (w) {
    case KernelWidth::scalar:
      return true;
#ifdef LVQ_X86_KERNELS
    case KernelWidth::sse2:
      return true;
    case KernelWidth::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case KernelWidth::avx512:
      return __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

std::vector<KernelWidth> available_kernel_widths() {
  std::vector<KernelWidth> out;
  for (KernelWidth w : {KernelWidth::scalar, KernelWidth::sse2, KernelWidth::avx2, KernelWidth::avx512})
    if (kernel_width_supported(w)) out.push_back(w);
  return out;
}

KernelWidth best_kernel_width() {
  // Computed once on the first call; back() is safe because scalar is always supported, so the
  // list is never empty.
  static const KernelWidth best = available_kernel_widths().back();
  return best;
}

const char* kernel_width_name(KernelWidth w) {
  switch (w) {
    case KernelWidth::scalar:
      return "scalar";
    case KernelWidth::sse2:
      return "sse2";
    case KernelWidth::avx2:
      return "avx2";
    case KernelWidth::avx512:
      return "avx512";
  }
  return "?";
}

}  // namespace num
