// The first byte of a value in a span, as std::memchr finds it: the search of
// the input's translation (CR and Ctrl-Z in every block) and of its line ends.
// The C library of the Windows build (msvcrt, and Wine's in the tests) may look
// at one byte at a time, which made these searches a quarter of a run there; so
// on Windows the search is find_byte_sse2, sixteen bytes at a time, and
// everywhere else the C library's own, which is faster still. find_byte_sse2 is
// built on every x86-64 machine, so that the tests hold it against std::memchr
// on Linux too.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace floveran {

#if defined(__SSE2__)
// Loads sixteen bytes at a time, each from within [first, first + size), and
// looks at the bytes behind the last whole sixteen one by one, so that it reads
// no byte outside the span. Returns the first byte equal to `c`, or nullptr.
inline const char* find_byte_sse2(const char* first, char c, std::size_t size) {
  const __m128i wanted = _mm_set1_epi8(c);
  const char* p = first;
  for (const char* const last_block = first + (size & ~std::size_t{15}); p != last_block; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
  }
  for (const char* const last = first + size; p != last; ++p) {
    if (*p == c) return p;
  }
  return nullptr;
}
#endif

inline const char* find_byte(const char* first, char c, std::size_t size) {
#if defined(_WIN32) && defined(__SSE2__)
  return find_byte_sse2(first, c, size);
#else
  return static_cast<const char*>(std::memchr(first, c, size));
#endif
}
inline char* find_byte(char* first, char c, std::size_t size) {
  return const_cast<char*>(find_byte(static_cast<const char*>(first), c, size));
}

}  // namespace floveran
