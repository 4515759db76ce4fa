// Block reads and the text-mode translation of the input.
//
// Each raw block is read one byte behind the bytes the window keeps, so that a CR
// held back from the end of the previous block can be put in front of it when its
// partner turns out not to be an LF. The translation of a block is then: cut at the
// first Ctrl-Z, drop every CR that is directly followed by LF, hold back a CR that
// ends the block (unless the input stops right there). Both searches use find_byte, so
// a block without CR and Ctrl-Z, the usual case, is only looked at twice at memory
// speed and never copied. The translation never writes at or behind a Ctrl-Z, so
// the raw rest of its block stays in place for read_past_end.
#include "streams/text_input.h"

#include <algorithm>
#include <cstring>

#include "streams/find_byte.h"
#include "streams/text_output.h"

namespace floveran {
namespace {

constexpr char kEndOfFileByte = 0x1A;  // Ctrl-Z

// Ends the input with an error: a read error, or memory that failed on the line
// being read.
void fail_input(InputFields& in, platform::SystemError error) {
  in.error = error;
  in.failed_line = in.line_ends + 1;
  in.stopped = true;
}

// Keeps raw bytes read for the replay after a rewind; past kMostReplayed, or
// without the memory for them, the input ends.
bool record(InputFields& in, const char* bytes, std::size_t size) {
  HeldText& replay = in.replay;
  if (size > kMostReplayed - replay.size) {
    in.replay_full = true;
    fail_input(in, platform::kErrorNoMemory);
    return false;
  }
  if (replay.capacity - replay.size < size) {
    // Doubling, but never past the limit.
    const std::size_t capacity =
        std::min(std::max({replay.size + size, 2 * replay.capacity, kInputBlockSize}), kMostReplayed);
    if (!resize_bytes(replay.bytes, capacity)) {
      fail_input(in, platform::kErrorNoMemory);
      return false;
    }
    replay.capacity = capacity;
  }
  append_held(replay, std::string_view(bytes, size));
  return true;
}

// Reads up to `size` raw bytes: first what is left to replay after a rewind of
// input that cannot be repositioned, then from the file. 0 at end of input; a read
// error is kept in `error` and ends the input.
std::size_t read_raw(InputFields& in, char* destination, std::size_t size) {
  if (in.rewound_once && in.replay_pos < in.replay.size) {
    const std::size_t n = std::min(size, in.replay.size - in.replay_pos);
    std::memcpy(destination, in.replay.bytes.get() + in.replay_pos, n);
    in.replay_pos += n;
    in.raw_bytes_read += n;
    if (in.replay_pos == in.replay.size) {
      in.replay = HeldText{};
      in.replay_pos = 0;
    }
    return n;
  }
  if (in.flush_before_read != nullptr) flush_output(*in.flush_before_read);
  const platform::ReadResult read = platform::read_bytes(in.file, destination, size);
  if (read.error != 0) {
    fail_input(in, read.error);
    return 0;
  }
  if (in.recording && !record(in, destination, read.size)) return 0;
  in.raw_bytes_read += read.size;
  return read.size;
}

// Drops each CR of [begin, stop) that is directly followed by LF, moving the rest
// to the front; a CR at `stop - 1` is held back when `may_hold`. Returns the new end.
std::size_t translate_cr(InputFields& in, std::size_t begin, std::size_t stop, bool may_hold) {
  char* const b = in.buffer.get();
  const void* first = find_byte(b + begin, '\r', stop - begin);
  if (first == nullptr) return stop;
  std::size_t read = static_cast<std::size_t>(static_cast<const char*>(first) - b);
  std::size_t write = read;
  while (read < stop) {
    // b[read] is a CR.
    if (read + 1 < stop) {
      if (b[read + 1] != '\n') b[write++] = '\r';
    } else if (may_hold) {
      in.held_cr = true;
    } else {
      b[write++] = '\r';
    }
    ++read;
    const void* next = find_byte(b + read, '\r', stop - read);
    const std::size_t piece_end = next != nullptr ? static_cast<std::size_t>(static_cast<const char*>(next) - b) : stop;
    std::memmove(b + write, b + read, piece_end - read);
    write += piece_end - read;
    read = piece_end;
  }
  return write;
}

// Puts the `kept` bytes from keep_from at `offset`, with room behind them for a
// read at least as long as they are (so that an item read again after each
// extension costs time linear in its length) and at least half a block; the
// buffer grows when it has no such room. The window becomes the kept bytes.
// False, with the input ended by the error, when the buffer cannot grow.
bool make_room(InputFields& in, std::size_t keep_from, std::size_t kept, std::size_t offset) {
  const std::size_t least_read = std::max({kept, in.block_size / 2, std::size_t{1}});
  if (in.capacity < kept + 1 + least_read) {
    // Grown where it is, which realloc can do without a copy; the kept bytes
    // then move to the front.
    const std::size_t capacity = kept + 1 + std::max(kept, in.block_size);
    if (kept > SIZE_MAX / 4 || !resize_bytes(in.buffer, capacity)) {
      fail_input(in, platform::kErrorNoMemory);
      return false;
    }
    in.capacity = capacity;
  }
  if (kept > 0 && keep_from != offset) std::memmove(in.buffer.get() + offset, in.buffer.get() + keep_from, kept);
  in.pos = offset;
  in.end = offset + kept;
  return true;
}

// Shared by read_line, copy_line and skip_line: walks one line block by block,
// keeping it in `keep` and/or writing it to `copy`.
bool consume_line(TextInput& input, std::string* keep, TextOutput* copy, HeldText* hold = nullptr) {
  if (peek_byte(input) < 0) return false;
  InputFields& in = fields_of(input);
  do {
    const char* start = in.buffer.get() + in.pos;
    const std::size_t available = in.end - in.pos;
    const void* lf = find_byte(start, '\n', available);
    const std::size_t n =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1 : available;
    if (keep != nullptr) keep->append(start, n);
    if (hold != nullptr && !append_held(*hold, std::string_view(start, n))) {
      fail_input(in, platform::kErrorNoMemory);
      return true;
    }
    if (copy != nullptr) write_text(*copy, std::string_view(start, n));
    in.pos += n;
    if (lf != nullptr) {
      ++in.line_ends;
      return true;
    }
  } while (refill_input(input));
  return true;
}

}  // namespace

platform::SystemError open_input(TextInput& input, const std::string& name, std::size_t block_size) {
  InputFields& in = fields_of(input);
  const platform::OpenedFile opened =
      name == kStandardStreamName ? platform::open_standard_input() : platform::open_for_reading(name);
  if (opened.handle == platform::kNoFile) return opened.error;
  in.file = opened.handle;
  in.identity = opened.identity;
  in.seekable = opened.seekable;
  in.file_size = opened.size;
  in.recording = !in.seekable;
  in.block_size = block_size;
  in.capacity = block_size + 1;
  in.buffer = allocate_bytes(in.capacity);
  in.pos = in.end = 0;
  if (!in.buffer) {
    close_input(input);
    return platform::kErrorNoMemory;
  }
  return 0;
}

void close_input(TextInput& input) {
  InputFields& in = fields_of(input);
  if (in.file != platform::kNoFile) platform::close_file(in.file);
  in.file = platform::kNoFile;
  in.buffer.reset();
  in.replay = HeldText{};
}

void open_memory_input(TextInput& input, HeapBytes bytes, std::size_t size, std::int64_t line_ends) {
  InputFields& in = fields_of(input);
  in = InputFields{};
  in.buffer = std::move(bytes);
  in.capacity = size;
  in.end = size;
  in.raw_end = true;
  in.line_ends = line_ends;
  in.last_byte = size > 0 ? static_cast<unsigned char>(in.buffer[size - 1]) : -1;
}

HeapBytes close_memory_input(TextInput& in) {
  HeapBytes bytes = std::move(fields_of(in).buffer);
  fields_of(in) = InputFields{};
  return bytes;
}

void unread_input(TextInput& input, std::span<const std::string_view> pieces, std::int64_t line_ends) {
  InputFields& in = fields_of(input);
  std::size_t put_back = 0;
  for (const std::string_view piece : pieces) put_back += piece.size();
  in.line_ends = line_ends;
  if (put_back == 0) return;
  const std::size_t window = in.end - in.pos;
  // The raw bytes behind a Ctrl-Z wait in the buffer for read_past_end.
  const bool raw_rest_kept = in.ended_at_ctrl_z && !in.past_end;
  const std::size_t raw_rest = raw_rest_kept ? in.ctrl_z_block_end - in.ctrl_z_at : 0;
  // One byte in front, as make_room leaves it, and the room of a read behind.
  const std::size_t capacity = std::max(in.capacity, 1 + put_back + window + raw_rest + 1);
  HeapBytes buffer = allocate_bytes(capacity);
  if (!buffer) {
    fail_input(in, platform::kErrorNoMemory);
    in.pos = in.end = 0;
    return;
  }
  char* p = buffer.get() + 1;
  for (const std::string_view piece : pieces) {
    std::memcpy(p, piece.data(), piece.size());
    p += piece.size();
  }
  std::memcpy(p, in.buffer.get() + in.pos, window);
  p += window;
  if (raw_rest_kept) {
    std::memcpy(p, in.buffer.get() + in.ctrl_z_at, raw_rest);
    in.ctrl_z_at = static_cast<std::size_t>(p - buffer.get());
    in.ctrl_z_block_end = in.ctrl_z_at + raw_rest;
  }
  in.buffer = std::move(buffer);
  in.capacity = capacity;
  in.pos = 1;
  in.end = 1 + put_back + window;
}

void rewind_input(TextInput& input) {
  InputFields& in = fields_of(input);
  if (in.error == 0) {
    if (in.seekable) {
      in.error = platform::seek_to_start(in.file);
    } else if (in.rewound_once) {
      // Everything read before the first rewind was recorded and is delivered
      // again before the file is read on; a second rewind cannot be served.
      in.error = platform::kErrorNotSeekable;
    } else {
      in.rewound_once = true;
      in.recording = false;
      in.replay_pos = 0;
    }
  }
  in.pos = in.end = 0;
  in.held_cr = false;
  in.raw_end = false;
  in.stopped = in.error != 0;
  in.line_ends = 0;
  in.last_byte = -1;
  in.ended_at_ctrl_z = false;
  in.past_end = false;
}

bool input_would_wait(const TextInput& input) {
  const InputFields& in = fields_of(input);
  if (in.pos != in.end || in.stopped || in.raw_end || in.seekable) return false;
  if (in.rewound_once && in.replay_pos < in.replay.size) return false;
  return !platform::bytes_ready(in.file);
}

bool refill_input(TextInput& in) { return extend_input(in, fields_of(in).end); }

bool extend_input(TextInput& input, std::size_t keep_from) {
  InputFields& in = fields_of(input);
  for (;;) {
    if (in.stopped || (in.raw_end && !in.held_cr)) return false;
    const std::size_t kept = in.end - keep_from;
    // The kept bytes, then the held CR, then the new bytes, read at kept + 1.
    if (!make_room(in, keep_from, kept, in.held_cr ? 0 : 1)) return false;
    keep_from = in.pos;
    char* const b = in.buffer.get();
    if (in.raw_end) {  // the held CR ends the input: it stays
      in.held_cr = false;
      b[kept] = '\r';
      in.end = kept + 1;
      in.last_byte = '\r';
      return true;
    }
    const std::size_t n = read_raw(in, b + kept + 1, in.capacity - kept - 1);
    if (n == 0) {
      in.raw_end = true;
      continue;
    }
    std::size_t begin = kept + 1;
    if (in.held_cr) {
      in.held_cr = false;
      if (kept == 0 && b[1] == '\n') {
        in.pos = 1;  // the pair becomes the LF that is already there
      } else {
        b[kept] = '\r';
        begin = kept;
      }
    }
    std::size_t stop = kept + 1 + n;
    if (const void* z = find_byte(b + kept + 1, kEndOfFileByte, n)) {
      in.ctrl_z_block_end = stop;
      stop = static_cast<std::size_t>(static_cast<const char*>(z) - b);
      in.ctrl_z_at = stop;
      in.ended_at_ctrl_z = true;
      in.stopped = true;
    }
    in.end = translate_cr(in, begin, stop, !in.stopped);
    if (in.end > in.pos + kept) {
      in.last_byte = static_cast<unsigned char>(b[in.end - 1]);
      return true;
    }
  }
}

std::string peek_text(TextInput& input, const char* from, std::size_t limit) {
  InputFields& in = fields_of(input);
  std::size_t start = static_cast<std::size_t>(from - in.buffer.get());
  const std::size_t consumed = in.pos - start;
  for (;;) {
    const std::string_view seen(in.buffer.get() + start, in.end - start);
    if (seen.size() > limit || seen.find('\n') != std::string_view::npos) break;
    // extend_input keeps [start, end) and moves pos to its new start, whether or
    // not it adds anything.
    in.pos = start;
    const bool more = extend_input(input, start);
    start = in.pos;
    in.pos = start + consumed;
    if (!more) break;
  }
  std::string_view seen(in.buffer.get() + start, in.end - start);
  seen = seen.substr(0, std::min({seen.find('\n'), seen.size(), limit}));
  return std::string(seen);
}

bool read_past_end(TextInput& input) {
  InputFields& in = fields_of(input);
  if (!in.ended_at_ctrl_z) return false;
  if (!in.past_end) {
    in.past_end = true;
    in.pos = in.ctrl_z_at;
    in.end = in.ctrl_z_block_end;
    return true;
  }
  if (in.error != 0) return false;
  in.pos = 0;
  in.end = read_raw(in, in.buffer.get(), in.capacity);
  return in.end > 0;
}

bool read_line(TextInput& in, std::string& line) {
  line.clear();
  return consume_line(in, &line, nullptr);
}

bool read_line(TextInput& in, HeldText& line) {
  line.size = 0;
  return consume_line(in, nullptr, nullptr, &line);
}

void fail_input_for_memory(TextInput& in) { fail_input(fields_of(in), platform::kErrorNoMemory); }

std::string input_failure_reason(const TextInput& input) {
  const InputFields& in = fields_of(input);
  const std::string line = "line " + std::to_string(in.failed_line);
  if (in.replay_full) {
    return line + ": more than " + std::to_string(kMostReplayed >> 20) +
           " MiB read before line 2 ended; of an input that cannot be read twice (a pipe) no more is kept for "
           "reading its first lines again";
  }
  if (in.error == platform::kErrorNoMemory && in.failed_line > 0) {
    return line + " does not fit in the memory at hand (" + platform::error_text(in.error) + ")";
  }
  return platform::error_text(in.error);
}

bool copy_line(TextInput& in, TextOutput& out) { return consume_line(in, nullptr, &out); }

bool skip_line(TextInput& in) { return consume_line(in, nullptr, nullptr); }

}  // namespace floveran
