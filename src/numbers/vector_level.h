// The vector levels of the number code, and the best one this build and this
// processor support, found once. Every level writes and reads exactly the same
// bytes and values; only the speed differs, and the scalar level runs on every
// machine. kernel_table.h chooses the level a run uses.
#pragma once

namespace floveran {

enum class VectorLevel { scalar = 0, avx2 = 1, avx512 = 2 };

inline constexpr VectorLevel kVectorLevels[] = {VectorLevel::scalar, VectorLevel::avx2, VectorLevel::avx512};

// The name used by FLOVERAN_VECTOR_LEVEL: "scalar", "avx2" or "avx512".
const char* vector_level_name(VectorLevel level);

// The best level this build and this processor support: AVX-512 (F, BW, VL, DQ)
// or AVX2 (with BMI1 and BMI2) on x86-64 builds with the kernels compiled in,
// scalar everywhere else.
VectorLevel supported_vector_level();

}  // namespace floveran
