// The text kernel of the active vector level.
#include "numbers/general_digits.h"

#include "numbers/vector_kernels.h"
#include "numbers/vector_level.h"

namespace floveran {

// Returns true only when an x86 vector kernel ran on the arrays; false tells the caller that
// heads, tails and shapes were not written here.
bool prove_general_texts(const double* values, int count, int precision, std::uint64_t* heads, std::uint64_t* tails,
                         std::uint32_t* shapes) {
#if defined(FLOVERAN_X86_KERNELS)
  // The level is chosen at run time, so one build serves avx512, avx2 and scalar machines.
  switch (active_vector_level()) {
    case VectorLevel::avx512:
      prove_general_texts_avx512(values, count, precision, heads, tails, shapes);
      return true;
    case VectorLevel::avx2:
      prove_general_texts_avx2(values, count, precision, heads, tails, shapes);
      return true;
    case VectorLevel::scalar:
      break;
  }
#else
  (void)values;
  (void)count;
  (void)precision;
  (void)heads;
  (void)tails;
  (void)shapes;
#endif
  // Reached for the scalar level and for builds without x86 kernels.
  return false;
}

}  // namespace floveran
