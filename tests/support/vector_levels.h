// The vector levels this machine runs, for tests that hold each level's kernels
// against their exact twins; the kernel table in use is put back when a test is
// done. The levels that run, and those this machine or build lacks, are printed
// once, so that a run on a machine without AVX-512 says it tested less.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "numbers/kernel_table.h"

namespace floveran::testing {

inline std::vector<VectorLevel> levels_to_test() {
  std::vector<VectorLevel> levels;
  std::string lacking;
  for (VectorLevel level : kVectorLevels) {
    if (static_cast<int>(level) <= static_cast<int>(supported_vector_level())) {
      levels.push_back(level);
    } else {
      lacking += std::string(" ") + vector_level_name(level);
    }
  }
  static const bool told = [&] {
    std::string ran;
    for (VectorLevel level : levels) ran += std::string(" ") + vector_level_name(level);
    std::printf("[ levels   ] tested:%s; not supported here, not tested:%s\n", ran.c_str(),
                lacking.empty() ? " none" : lacking.c_str());
    return true;
  }();
  (void)told;
  return levels;
}

// Selects the kernel table of a level for the life of the object, then the one
// before it again. Tests run on one thread here, as select_kernels asks.
class LevelInUse {
 public:
  explicit LevelInUse(VectorLevel level) : before_(active_kernels().level) { select_kernels(level); }
  ~LevelInUse() { select_kernels(before_); }
  LevelInUse(const LevelInUse&) = delete;
  LevelInUse& operator=(const LevelInUse&) = delete;

 private:
  VectorLevel before_;
};

// The scan kernel of the active table, null at the scalar level.
inline PlainValuesKernel plain_values_kernel() {
  const VectorKernels* kernels = active_kernels().vector;
  return kernels != nullptr ? kernels->read_plain_values : nullptr;
}

// The text kernel of the active table on the values; false at the scalar level,
// which has none and leaves the arrays as they were.
inline bool lay_out_general_texts(const double* values, int count, int precision, std::uint64_t* fronts,
                                  std::uint64_t* backs, std::uint32_t* layouts) {
  const VectorKernels* kernels = active_kernels().vector;
  if (kernels == nullptr) return false;
  kernels->lay_out_general_texts(values, count, precision, fronts, backs, layouts);
  return true;
}

}  // namespace floveran::testing
