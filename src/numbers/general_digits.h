// The general form for a batch of values at once: the vector kernels of the
// active level find, four or eight values at a time, the leading digits and
// decimal exponent that format_general writes, wherever they can prove them, and
// lay out the text of each value whose form has no exponent part as two words
// and a layout (put_general_pieces of general_layout.h puts them together); the
// others are marked, and format_general writes them on its own.
#pragma once

#include <cstdint>

namespace floveran {

// A kernel of one vector level (kernel_table.h): the text of
// format_general(value, precision) for each of the `count` values where it proves
// the digits and the form has no exponent part (10^-4 <= |value| < 10^P after
// rounding): the eight bytes of fronts[i] first, then the eight of backs[i] from
// byte (layouts[i] & 0xFF), of which the first ((layouts[i] >> 8) & 0xFF) bytes
// are the text, behind a '-' when (layouts[i] >> 16) is 1 (put_general_pieces of
// general_layout.h puts them together). layouts[i] is 0 for every other value,
// which format_general writes on its own.
using GeneralTextsKernel = void (*)(const double* values, int count, int precision, std::uint64_t* fronts,
                                    std::uint64_t* backs, std::uint32_t* layouts);

// The greatest precision the kernels serve; above it they lay out nothing.
inline constexpr int kMaxBatchPrecision = 8;
// The precision of the tables' values ("%.7lg"): the kernels have a copy of
// their work compiled for it, with its constants folded in, and take it when
// called with this precision.
inline constexpr int kTableBatchPrecision = 7;

}  // namespace floveran
