// The tables of the levels, and the one chosen: the supported level (what the
// processor reports, vector_level.h), lowered by FLOVERAN_VECTOR_LEVEL when that
// names a lower level; a higher or unknown name changes nothing. Builds without
// the x86 kernels have the scalar table alone.
#include "numbers/kernel_table.h"

#include <cstdlib>
#include <cstring>

#include "numbers/vector_kernels.h"

namespace floveran {
namespace {

constexpr KernelTable kScalarTable{};

#if defined(FLOVERAN_X86_KERNELS)
constexpr VectorKernels kAvx2Kernels{scan_plain_values_avx2, lay_out_general_texts_avx2};
constexpr VectorKernels kAvx512Kernels{scan_plain_values_avx512, lay_out_general_texts_avx512};
constexpr KernelTable kAvx2Table{VectorLevel::avx2, &kAvx2Kernels};
constexpr KernelTable kAvx512Table{VectorLevel::avx512, &kAvx512Kernels};
#endif

VectorLevel lower(VectorLevel a, VectorLevel b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

const KernelTable& table_of(VectorLevel level) {
#if defined(FLOVERAN_X86_KERNELS)
  switch (lower(level, supported_vector_level())) {
    case VectorLevel::avx512:
      return kAvx512Table;
    case VectorLevel::avx2:
      return kAvx2Table;
    case VectorLevel::scalar:
      break;
  }
#else
  (void)level;
#endif
  return kScalarTable;
}

const KernelTable& table_at_start() {
  VectorLevel level = supported_vector_level();
  if (const char* forced = std::getenv("FLOVERAN_VECTOR_LEVEL")) {
    for (VectorLevel candidate : kVectorLevels) {
      if (std::strcmp(forced, vector_level_name(candidate)) == 0) level = lower(level, candidate);
    }
  }
  return table_of(level);
}

// Set during the static initialisation of the program, which runs on one thread
// before main; nothing reads it before then.
const KernelTable* g_active = &table_at_start();

}  // namespace

const KernelTable& active_kernels() { return *g_active; }

const KernelTable& select_kernels(VectorLevel level) {
  g_active = &table_of(level);
  return *g_active;
}

}  // namespace floveran
