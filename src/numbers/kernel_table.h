// The vector kernels the number code runs, in one table chosen once: the
// kernels of the best level the processor has, or of the lower level that
// FLOVERAN_VECTOR_LEVEL names (for tests and benchmarks). The choice is made
// while the program starts, before main and so before any thread, and the
// table then stays as it is; the record loop reads it at the start of each run
// of records. Every level reads and writes exactly the same values and bytes;
// only the speed differs.
//
// A table holds either no kernel (the scalar level) or both kernels of one
// level: a caller that uses the one kernel always has the other of the same
// level, so the arrays that the text kernel fills are the ones the writer of
// its batch reads.
#pragma once

#include <cstdint>

#include "numbers/general_digits.h"
#include "numbers/plain_values.h"
#include "numbers/vector_level.h"

namespace floveran {

struct VectorKernels {
  PlainValuesKernel read_plain_values;       // never null
  GeneralTextsKernel lay_out_general_texts;  // never null
};

struct KernelTable {
  VectorLevel level = VectorLevel::scalar;
  const VectorKernels* vector = nullptr;  // null at the scalar level
};

// The table chosen at start (or by the last select_kernels).
const KernelTable& active_kernels();

// Makes the table of `level`, held to the supported one, the active table and
// returns it; its level tells which was chosen. For tests and fuzz targets that
// go through every level between runs: never to be called while other threads
// run, which read the active table without a lock.
const KernelTable& select_kernels(VectorLevel level);

}  // namespace floveran
