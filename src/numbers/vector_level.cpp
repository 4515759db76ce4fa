// The supported level, found once: what the processor reports (through the
// compiler's CPU feature checks, which also ask the operating system whether it
// saves the wide registers). Builds without the x86 kernels support the scalar
// level alone.
#include "numbers/vector_level.h"

namespace floveran {
namespace {

VectorLevel detect_vector_level() {
#if defined(FLOVERAN_X86_KERNELS)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  if (avx512) return VectorLevel::avx512;
  if (avx2) return VectorLevel::avx2;
#endif
  return VectorLevel::scalar;
}

}  // namespace

const char* vector_level_name(VectorLevel level) {
  switch (level) {
    case VectorLevel::avx512:
      return "avx512";
    case VectorLevel::avx2:
      return "avx2";
    case VectorLevel::scalar:
      break;
  }
  return "scalar";
}

VectorLevel supported_vector_level() {
  static const VectorLevel supported = detect_vector_level();
  return supported;
}

}  // namespace floveran
