// Byte buffers from the C heap, whose growth is a value: a buffer that cannot
// grow says so, and the caller fails its input or output. realloc moves the pages
// of a large block to their new place rather than copying them where the system
// can (Linux does), so growing an item of hundreds of megabytes holds it once,
// not twice as a copy into new storage would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace floveran {

struct FreeBytes {
  void operator()(char* bytes) const noexcept { std::free(bytes); }
};
using HeapBytes = std::unique_ptr<char[], FreeBytes>;

// `size` bytes (at least one), not cleared; empty when they cannot be had.
HeapBytes allocate_bytes(std::size_t size);
// Makes `bytes` `size` bytes long (at least one), keeping as many of its first
// ones as fit; false, leaving them as they were, when the room cannot be had.
bool resize_bytes(HeapBytes& bytes, std::size_t size);

// Text of any length held whole: bytes, and how many of them are used. Its room
// doubles as it grows, so appending costs time linear in its length.
struct HeldText {
  HeapBytes bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
};
inline std::string_view held_view(const HeldText& text) { return {text.bytes.get(), text.size}; }
// Room for `more` bytes behind the text; false when it cannot be had.
bool reserve_held(HeldText& text, std::size_t more);
// Appends `piece`; false, leaving the text as it was, when it does not fit.
bool append_held(HeldText& text, std::string_view piece);

}  // namespace floveran
