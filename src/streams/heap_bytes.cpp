// Growth by realloc, with sizes that cannot wrap around.
#include "streams/heap_bytes.h"

#include <algorithm>
#include <cstring>

namespace floveran {

// At least one byte is asked for, so size 0 still gives a block, and an empty result means that
// malloc failed.
HeapBytes allocate_bytes(std::size_t size) {
  return HeapBytes(static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1))));
}

bool resize_bytes(HeapBytes& bytes, std::size_t size) {
  // On failure realloc leaves the old block, still owned by `bytes`.
  void* const grown = std::realloc(bytes.get(), std::max<std::size_t>(size, 1));
  if (grown == nullptr) return false;
  // On success the old pointer is released, not freed, since realloc already gave it up.
  static_cast<void>(bytes.release());
  bytes.reset(static_cast<char*>(grown));
  return true;
}

bool reserve_held(HeldText& text, std::size_t more) {
  if (text.capacity - text.size >= more) return true;
  // Keeps size + more below SIZE_MAX / 2, so that sum cannot wrap.
  if (more > SIZE_MAX / 2 - text.size) return false;
  // For example, size 100, more 5 and capacity 100 give 200; size 10, more 5 and capacity 12 give
  // 64.
  const std::size_t capacity = std::max({text.size + more, 2 * text.capacity, std::size_t{64}});
  if (!resize_bytes(text.bytes, capacity)) return false;
  text.capacity = capacity;
  return true;
}

bool append_held(HeldText& text, std::string_view piece) {
  if (!reserve_held(text, piece.size())) return false;
  // An empty piece skips memcpy, since its data pointer may be null.
  if (!piece.empty()) std::memcpy(text.bytes.get() + text.size, piece.data(), piece.size());
  text.size += piece.size();
  return true;
}

}  // namespace floveran
