// The general form of a value from the pieces that the batch kernels lay out
// (general_digits.h): a sign, two word stores and a length, inline in the record
// loop's batch writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numbers/byte_words.h"

namespace floveran {

// The text of a value that the batch kernels laid out in pieces (general_digits.h,
// layout not 0): a '-' for a negative value, then the front and the back words.
// `out` has room for kGeneralPiecesRoom bytes, which the stores may reach.
inline constexpr std::size_t kGeneralPiecesRoom = 24;
inline char* put_general_pieces(std::uint64_t front, std::uint64_t back, std::uint32_t layout, char* out) {
  out[0] = '-';
  out += layout >> 16;
  store_word(out, front);
  store_word(out + (layout & 0xFF), back);
  return out + ((layout >> 8) & 0xFF);
}

}  // namespace floveran
