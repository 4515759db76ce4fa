// find_byte_sse2 against std::memchr, its exact twin: every span length up to a
// few blocks of sixteen at every start, the wanted byte at each place or absent,
// bytes above 0x7F, and random spans of random bytes.
#include "streams/find_byte.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace floveran {
namespace {

#if defined(__SSE2__)
const char* by_memchr(const char* first, char c, std::size_t size) {
  return static_cast<const char*>(std::memchr(first, c, size));
}

TEST(FindByte, EveryLengthStartAndPlaceAsMemchr) {
  for (const char wanted : {'\n', '\r', '\x1a', '\x80', '\xff', '\0'}) {
    for (std::size_t size = 0; size <= 70; ++size) {
      for (std::size_t start = 0; start < 16; ++start) {
        // The bytes around the span hold the wanted byte too: a read outside the
        // span would find it.
        std::string bytes(start + size + 16, wanted);
        for (std::size_t i = start; i < start + size; ++i) bytes[i] = static_cast<char>(wanted ^ 0x55);
        const char* first = bytes.data() + start;
        ASSERT_EQ(find_byte_sse2(first, wanted, size), nullptr) << "size " << size << " start " << start;
        for (std::size_t at = 0; at < size; ++at) {
          bytes[start + at] = wanted;
          ASSERT_EQ(find_byte_sse2(first, wanted, size), first + at) << "size " << size << " at " << at;
          bytes[start + at] = static_cast<char>(wanted ^ 0x55);
        }
      }
    }
  }
}

TEST(FindByte, RandomSpansAsMemchr) {
  std::mt19937_64 random(20261211);
  std::string bytes(4096, '\0');
  for (int round = 0; round < 20000; ++round) {
    const int alphabet = 1 + static_cast<int>(random() % 256);
    for (char& b : bytes) b = static_cast<char>(random() % static_cast<unsigned>(alphabet));
    const std::size_t start = random() % 64;
    const std::size_t size = random() % (bytes.size() - start);
    const char wanted = static_cast<char>(random() % static_cast<unsigned>(alphabet + 1));
    const char* first = bytes.data() + start;
    ASSERT_EQ(find_byte_sse2(first, wanted, size), by_memchr(first, wanted, size)) << "round " << round;
  }
}
#endif

TEST(FindByte, TheSearchInUseAnswersAsMemchr) {
  const std::string text = "2024\t1\t1\t1\t12.5\r\n\x1a";
  for (const char wanted : {'\r', '\n', '\x1a', 'x'}) {
    EXPECT_EQ(find_byte(text.data(), wanted, text.size()),
              static_cast<const char*>(std::memchr(text.data(), wanted, text.size())));
  }
}

}  // namespace
}  // namespace floveran
