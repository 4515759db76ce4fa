// The input stream: block reads with the text-mode translation applied inside the
// buffer, once per block: CR LF as a pair becomes LF, a lone CR stays, a Ctrl-Z
// byte ends the input until rewind_input; every other byte (NUL and 0x80 to 0xFF
// included) is delivered as stored.
//
// The translated bytes not yet consumed form the window [pos, end) of the buffer.
// Readers look at the window directly; scan_input hands it to a scanner of spans
// and extends it when an item runs into its end, so that a scanner always sees its
// item whole (the window then grows to the longest item, which in a table is a
// few bytes).
//
// Input that cannot be repositioned (a pipe, a process substitution) is recorded
// until the first rewind_input and replayed after it, so it reads exactly like the
// same bytes in a regular file; at most kMostReplayed bytes of it, more ends the
// input with an error.
//
// Lines are counted as in the file: consumed_line_ends is the number of LFs
// consumed since the first byte (a CR LF pair is one LF). The line readers here
// count their own; the scans of fields.h skip white space through
// skip_white_space, which counts them, so the line of the next byte is always
// consumed_line_ends + 1.
//
// A Ctrl-Z ends the input, but the bytes behind it stay in the file: read_past_end
// hands them out as stored, for telling what the end left unread.
//
// An input can also be bytes in memory, translated already (a part of another
// input): its window is all of them, and the input ends behind them.
//
// Memory: the buffer holds a block, or the longest item or line kept whole, with
// room behind it for a read as long (up to twice the item); a recording adds
// what was read before the rewind.
//
// Failures are values: a read error is kept (input_error) and ends the input, and
// the caller decides what it means. So is an item or a line that does not fit in
// memory, and a recording that would grow past its limit: the input ends with an
// error then too, whose reason (input_failure_reason) names the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "streams/heap_bytes.h"

namespace floveran {

class TextOutput;

// The state of an input. Its rules (the window within the buffer, the line count
// of what was consumed, the held CR, the end at a Ctrl-Z, the replay) are kept by
// the functions of streams/ alone, which reach it through fields_of; every other
// layer calls those functions. (tests/layout/include_layers.sh checks that no file
// outside streams/ calls fields_of; tests may.)
struct InputFields {
  platform::FileHandle file = platform::kNoFile;
  platform::FileIdentity identity;  // which file it is, whatever its name
  platform::SystemError error = 0;  // the first read or rewind error; the input then ends
  std::int64_t failed_line = 0;     // the line read when memory failed, or the recording
  bool replay_full = false;         // ... grew past kMostReplayed
  bool seekable = false;
  std::int64_t file_size = -1;       // the length of a regular file when opened, else -1
  std::uint64_t raw_bytes_read = 0;  // bytes taken from the file (or its replay) so far

  // Held output (progress marks on the console) goes out before a read that may
  // wait for its bytes, so that it never lags behind the input. Optional.
  TextOutput* flush_before_read = nullptr;

  HeapBytes buffer;
  std::size_t capacity = 0;
  std::size_t block_size = 0;  // bytes asked of the file per read
  std::size_t pos = 0;         // translated bytes not yet consumed: [pos, end)
  std::size_t end = 0;

  bool held_cr = false;        // a block ended in CR: its partner is not read yet
  bool raw_end = false;        // the file reported end of input
  bool stopped = false;        // a Ctrl-Z was met (or an error): end of input until rewind
  std::int64_t line_ends = 0;  // LFs consumed since the first byte
  int last_byte = -1;          // the last translated byte read so far; once the
                               // input has ended, whether it ends in an LF

  // A Ctrl-Z that ended the input, and the raw bytes of its block from it on,
  // [ctrl_z_at, ctrl_z_block_end) of the buffer, untouched until read_past_end.
  bool ended_at_ctrl_z = false;
  std::size_t ctrl_z_at = 0;
  std::size_t ctrl_z_block_end = 0;
  bool past_end = false;  // read_past_end has started

  // Replay of input that cannot be repositioned.
  bool recording = false;  // raw bytes read are kept in `replay`
  bool rewound_once = false;
  HeldText replay;
  std::size_t replay_pos = 0;  // next raw byte of `replay` to deliver after a rewind
};

class TextInput {
  InputFields fields_;
  friend InputFields& fields_of(TextInput& in) { return in.fields_; }
  friend const InputFields& fields_of(const TextInput& in) { return in.fields_; }
};

inline constexpr std::size_t kInputBlockSize = 256 * 1024;

// The most of an input that cannot be repositioned that is kept for reading it
// again: its first two lines are read twice, and 64 MiB hold an area line of
// millions of gauges, where real tables have a few hundred bytes.
inline constexpr std::size_t kMostReplayed = std::size_t{64} << 20;

// The name that stands for standard input, and as the output's name for
// standard output.
inline constexpr std::string_view kStandardStreamName = "-";

// Opens the named file for reading, standard input for "-"; on failure returns the system's error (a
// directory gives platform::kErrorIsDirectory). The block size only matters to tests, which read with
// tiny blocks to put every byte at a block boundary.
platform::SystemError open_input(TextInput& in, const std::string& name, std::size_t block_size = kInputBlockSize);
void close_input(TextInput& in);

// Makes `in` an input over the first `size` bytes of `bytes`, translated already,
// with `line_ends` LFs in front of them: no file is read, and the input ends
// behind the last byte. close_memory_input hands the bytes back.
void open_memory_input(TextInput& in, HeapBytes bytes, std::size_t size, std::int64_t line_ends);
HeapBytes close_memory_input(TextInput& in);

// Puts translated bytes back in front of the window, as if they had not been read
// yet: the pieces in their order, then the window. `line_ends` becomes the count
// of LFs in front of the first piece. Everything else stays as it was: the input
// goes on behind the window as before (a held CR, an end at a Ctrl-Z and the
// bytes behind it included). When there is no memory for them, the input ends
// with that error.
void unread_input(TextInput& in, std::span<const std::string_view> pieces, std::int64_t line_ends);

// Repositions the input at its first byte: buffered bytes are dropped, the end of
// input (a Ctrl-Z end included) is cleared, and the translation starts afresh.
// Input that cannot be repositioned can be rewound once; a second rewind, like a
// failed one, keeps an error (input_error) and leaves the input ended.
void rewind_input(TextInput& in);

// Makes translated bytes available when none are left; false at end of input.
bool refill_input(TextInput& in);
// Reads more input behind the window while keeping [keep_from, end) of it, which
// moves to the front of the buffer; pos becomes its start. False when the input
// has ended and nothing was added.
bool extend_input(TextInput& in, std::size_t keep_from);

// Whether making bytes available would wait for bytes that have not come yet: the
// window is empty, the input has not ended, nothing is left to replay, and the
// file (a pipe, a terminal) has none ready.
bool input_would_wait(const TextInput& in);

// The window: the translated bytes read and not consumed yet.
inline const char* window_begin(const TextInput& in) { return fields_of(in).buffer.get() + fields_of(in).pos; }
inline const char* window_end(const TextInput& in) { return fields_of(in).buffer.get() + fields_of(in).end; }
// The lowest byte a scanner of the window may look at (kernels read a little in
// front of their start): the buffer's first.
inline const char* window_floor(const TextInput& in) { return fields_of(in).buffer.get(); }

// Consumes the window up to `stop`, a byte of the window or its end. The bytes
// consumed so are not counted as lines: the caller knows they hold no LF, or
// counts them with count_consumed_line_ends.
inline void consume_input_to(TextInput& in, const char* stop) {
  InputFields& f = fields_of(in);
  f.pos = static_cast<std::size_t>(stop - f.buffer.get());
}
// Counts `count` more LFs among the bytes consumed.
inline void count_consumed_line_ends(TextInput& in, std::int64_t count) { fields_of(in).line_ends += count; }

// What has been read of the input: the LFs consumed since its first byte, the raw
// bytes taken from the file, the length of a regular file when opened (else -1),
// which file it is, the first read or rewind error (0 for none), and, once the
// input has ended, the last translated byte (-1 for none) and whether a Ctrl-Z
// ended it.
inline std::int64_t consumed_line_ends(const TextInput& in) { return fields_of(in).line_ends; }
inline std::uint64_t input_bytes_read(const TextInput& in) { return fields_of(in).raw_bytes_read; }
inline std::int64_t input_file_size(const TextInput& in) { return fields_of(in).file_size; }
inline platform::FileIdentity input_identity(const TextInput& in) { return fields_of(in).identity; }
inline platform::SystemError input_error(const TextInput& in) { return fields_of(in).error; }
// Why the input failed, for a reader: the system's text of a read error, or, when
// memory failed or the recording of an input that cannot be repositioned grew
// past kMostReplayed, the line being read and what happened there.
std::string input_failure_reason(const TextInput& in);
// Ends the input with the error of memory that could not be had for what a
// reader keeps of it, on the line of the next byte.
void fail_input_for_memory(TextInput& in);
inline int last_byte_read(const TextInput& in) { return fields_of(in).last_byte; }
inline bool input_ended_at_ctrl_z(const TextInput& in) { return fields_of(in).ended_at_ctrl_z; }

// The output whose held bytes go out before each read that may wait (the console
// of progress marks), or none; returns the one set before.
inline TextOutput* flush_before_reads(TextInput& in, TextOutput* console) {
  TextOutput* const before = fields_of(in).flush_before_read;
  fields_of(in).flush_before_read = console;
  return before;
}

// The next byte without consuming it, or -1 at end of input.
inline int peek_byte(TextInput& in) {
  const InputFields& f = fields_of(in);
  if (f.pos == f.end && !refill_input(in)) return -1;
  return static_cast<unsigned char>(f.buffer[f.pos]);
}

// Runs `scan(first, last)`, a scanner of spans that treats `last` as the end of
// input and returns where its item started (`start`) and where it stopped
// (`stop`), on the window. When it stopped at the end of the window, the item may
// go on: the window is extended, keeping the item, and the scan repeated, until
// it stops inside the window or the input has ended. Consumes up to `stop` and
// returns the scan's result, whose pointers hold until the next read.
template <class Scan>
[[gnu::noinline]] auto scan_input_extended(TextInput& in, Scan& scan, decltype(scan(nullptr, nullptr)) result) {
  while (result.stop == window_end(in)) {
    const bool more = extend_input(in, static_cast<std::size_t>(result.start - window_floor(in)));
    result = scan(window_begin(in), window_end(in));
    if (!more) break;
  }
  consume_input_to(in, result.stop);
  return result;
}

template <class Scan>
[[gnu::always_inline]] inline auto scan_input(TextInput& in, Scan&& scan) {
  const auto result = scan(window_begin(in), window_end(in));
  if (result.stop != window_end(in)) [[likely]] {
    consume_input_to(in, result.stop);
    return result;
  }
  return scan_input_extended(in, scan, result);
}

// Up to `limit` bytes of the input from `from`, stopping in front of the first LF.
// `from` is a byte of the window or just before it that is still in the buffer
// (the start of the item a scan took last); the input is read ahead as needed, but
// nothing is consumed: the next read starts at the same byte as before.
std::string peek_text(TextInput& in, const char* from, std::size_t limit);

// After the input ended at a Ctrl-Z: makes the window the bytes of the file from
// that Ctrl-Z on, as stored (no translation), a block at a time; false when none
// are left, or when the input did not end at a Ctrl-Z. For looking at what the end
// left unread: the input stays ended, and consumed_line_ends does not count these
// bytes (consume them with consume_input_to).
bool read_past_end(TextInput& in);

// Lines: the characters up to and including the next LF, of any length; the last
// line of the input may lack its LF. Each returns false when the input had ended
// before the call and nothing was read.
bool read_line(TextInput& in, std::string& line);  // the whole line, kept
bool read_line(TextInput& in, HeldText& line);     // the same, ended by the input's
                                                   // error when it does not fit
bool copy_line(TextInput& in, TextOutput& out);    // written through as it is read
bool skip_line(TextInput& in);                     // dropped

}  // namespace floveran
