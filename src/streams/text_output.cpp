// Block writes and the LF to CR LF translation of the output table and the console,
// the one place where line ends are written.
#include "streams/text_output.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace floveran {
namespace {

constexpr std::size_t kTableBlockSize = 256 * 1024;
constexpr std::size_t kConsoleBlockSize = 4096;
constexpr std::size_t kErrorsBlockSize = 1024;
// A replacement's bytes are sent on to the disk in steps of this many, behind
// the writes (see write_to_file).
constexpr std::uint64_t kWriteBackStep = 2 * 1024 * 1024;

// False where there is no memory for it.
bool allocate_buffer_if_possible(OutputFields& out, std::size_t capacity) {
  out.buffer.reset(new (std::nothrow) char[capacity]);
  if (!out.buffer) return false;
  out.capacity = capacity;
  out.used = 0;
  return true;
}

void allocate_buffer(OutputFields& out, std::size_t capacity) {
  if (!allocate_buffer_if_possible(out, capacity)) throw std::bad_alloc();
}

// A file's buffer: blocks of `block` bytes, and room for what a writer takes at once.
bool allocate_blocks_if_possible(OutputFields& out, std::size_t block) {
  out.block = block;
  return allocate_buffer_if_possible(out, block + kOutputSlack);
}

void allocate_blocks(OutputFields& out, std::size_t block) {
  out.block = block;
  allocate_buffer(out, block + kOutputSlack);
}

// A replacement of an existing file sends its bytes on to the disk while the run
// goes on, step by step behind the writes: a file system that places the blocks
// of a file only when it takes the name of another (ext4's rule for replacement
// by rename) then has little left to place at that moment, where it would stop
// the run for all of them. New files are left to the system.
void start_write_back(OutputFields& out) {
  if (!out.replaces_a_file || out.handed - out.written_back < kWriteBackStep) return;
  const std::uint64_t end = out.handed / kWriteBackStep * kWriteBackStep;
  platform::start_write_back(out.file, out.written_back, end - out.written_back);
  out.written_back = end;
}

// Writes the bytes to the file, unless writing has failed before; the first
// failure is kept (or, where bytes are dropped on failure, ends all writing).
// A file written in place is cut to length 0 here, in front of its first block.
void write_to_file(OutputFields& out, const char* data, std::size_t size) {
  if (size == 0 || out.gone || out.error != 0) return;
  if (out.cut_pending) {
    out.cut_pending = false;
    if ((out.error = platform::truncate_to_empty(out.file)) != 0) return;
  }
  out.handed += size;
  if (out.discarding) return;
  const platform::SystemError error = platform::write_bytes(out.file, data, size);
  if (error == 0) {
    start_write_back(out);
    return;
  }
  if (out.drop_on_error) {
    out.gone = true;
  } else {
    out.error = error;
  }
}

// Appends to the buffer; a file's buffer is written each time it holds a block.
void append_raw(TextOutput& output, const char* data, std::size_t size) {
  OutputFields& out = fields_of(output);
  while (size > 0) {
    if (out.in_memory && out.used == out.capacity) make_output_room(output, size);
    const std::size_t n = std::min(size, (out.in_memory ? out.capacity : out.block) - out.used);
    std::memcpy(out.buffer.get() + out.used, data, n);
    out.used += n;
    data += n;
    size -= n;
    if (out.used >= out.block) write_full_blocks(output);
  }
}

}  // namespace

platform::SystemError open_output(TextOutput& output, const std::string& name) {
  OutputFields& out = fields_of(output);
  platform::OpenedFile opened;
  const bool descriptor = platform::open_descriptor_by_name(name, opened);
  if (!descriptor) opened = platform::open_existing_for_writing(name);
  if (opened.handle == platform::kNoFile && (descriptor || !platform::names_no_file(opened.error))) {
    return opened.error;
  }
  out.name = name;
  out.file = opened.handle;
  out.identity = opened.identity;
  out.regular = opened.regular && !descriptor;  // a descriptor is written as it stands
  out.names = opened.names;
  return 0;
}

platform::SystemError start_output(TextOutput& output) {
  OutputFields& out = fields_of(output);
  // The buffer first: without memory for it nothing is created or cut.
  if (!allocate_blocks_if_possible(out, kTableBlockSize)) return platform::kErrorNoMemory;
  const bool existing = out.file != platform::kNoFile;
  if (!existing || (out.regular && out.names == 1)) {
    const platform::OpenedFile created = platform::create_replacement(out.name, out.file, out.replacement);
    if (created.handle != platform::kNoFile) {
      if (existing) {
        out.replaces_a_file = true;
        platform::close_file(out.file);
      }
      out.file = created.handle;
    } else if (!existing || !platform::cannot_be_replaced(created.error)) {
      return created.error;
    } else {
      out.not_replaced = created.error;
    }
  }
  out.cut_pending = out.regular && !output_replaces(output);
  return 0;
}

platform::SystemError close_output(TextOutput& output) {
  OutputFields& out = fields_of(output);
  flush_output(output);
  if (out.cut_pending && out.error == 0) {  // nothing written: the table is empty
    out.cut_pending = false;
    out.error = platform::truncate_to_empty(out.file);
  }
  if (!output_replaces(output)) {
    const platform::SystemError closed = platform::close_file(out.file);
    if (out.error == 0) out.error = closed;
  } else if (out.error == 0) {
    out.error = platform::commit_replacement(out.file, out.replacement);
  } else {
    platform::discard_replacement(out.file, out.replacement);
  }
  out.file = platform::kNoFile;
  out.buffer.reset();
  return out.error;
}

void abandon_output(TextOutput& output) {
  OutputFields& out = fields_of(output);
  if (output_replaces(output)) {
    platform::discard_replacement(out.file, out.replacement);
  } else if (out.file != platform::kNoFile) {
    platform::close_file(out.file);
  }
  out.file = platform::kNoFile;
  out.buffer.reset();
  out.used = 0;
}

platform::SystemError open_standard_output_table(TextOutput& output) {
  OutputFields& out = fields_of(output);
  const platform::OpenedFile opened = platform::open_standard_output();
  if (opened.handle == platform::kNoFile) return opened.error;
  out.name.assign(1, '-');  // (an assignment of "-" trips GCC 12's -Wrestrict, its bug 105329)
  out.file = opened.handle;
  out.identity = opened.identity;
  out.regular = false;  // written as it stands, whatever the shell opened it as
  out.names = opened.names;
  return 0;
}

void open_discarding_output(TextOutput& output) {
  OutputFields& out = fields_of(output);
  out.discarding = true;
  allocate_blocks(out, kTableBlockSize);
}

void open_console(TextOutput& output, bool on_standard_error) {
  OutputFields& console = fields_of(output);
  console.file = on_standard_error ? platform::standard_error() : platform::standard_output();
  console.drop_on_error = true;
  allocate_blocks(console, kConsoleBlockSize);
}

void open_standard_error(TextOutput& output) {
  OutputFields& errors = fields_of(output);
  errors.file = platform::standard_error();
  errors.drop_on_error = true;
  errors.lf_as_crlf = false;
  allocate_blocks(errors, kErrorsBlockSize);
}

void open_memory_output(TextOutput& output, std::size_t capacity) {
  OutputFields& out = fields_of(output);
  out.in_memory = true;
  out.block = SIZE_MAX;
  allocate_buffer(out, std::max<std::size_t>(capacity, 1));
}

void write_full_blocks(TextOutput& output) {
  OutputFields& out = fields_of(output);
  std::size_t written = 0;
  for (; out.used - written >= out.block; written += out.block) {
    write_to_file(out, out.buffer.get() + written, out.block);
  }
  out.used -= written;
  std::memmove(out.buffer.get(), out.buffer.get() + written, out.used);
}

void flush_output(TextOutput& output) {
  OutputFields& out = fields_of(output);
  if (out.in_memory) return;
  const std::size_t size = out.used;
  out.used = 0;
  write_to_file(out, out.buffer.get(), size);
}

void make_output_room(TextOutput& output, std::size_t n) {
  OutputFields& out = fields_of(output);
  if (!out.in_memory) {
    flush_output(output);
    return;
  }
  const std::size_t capacity = std::max(2 * out.capacity, out.used + n);
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(grown.get(), out.buffer.get(), out.used);
  out.buffer = std::move(grown);
  out.capacity = capacity;
}

void write_translated(TextOutput& output, std::string_view bytes) {
  OutputFields& out = fields_of(output);
  if (out.in_memory) {
    append_raw(output, bytes.data(), bytes.size());
    return;
  }
  // The block begun in the buffer is filled and written; whole blocks go out
  // straight from `bytes`; the rest begins the next block.
  const std::size_t filling = std::min(bytes.size(), out.block - out.used);
  append_raw(output, bytes.data(), filling);
  bytes.remove_prefix(filling);
  for (; bytes.size() >= out.block; bytes.remove_prefix(out.block)) write_to_file(out, bytes.data(), out.block);
  append_raw(output, bytes.data(), bytes.size());
}

void write_text(TextOutput& output, std::string_view text) {
  OutputFields& out = fields_of(output);
  const char* p = text.data();
  const char* const e = p + text.size();
  if (!out.lf_as_crlf) {
    append_raw(output, p, text.size());
    return;
  }
  while (p != e) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(e - p));
    const char* piece_end = lf != nullptr ? static_cast<const char*>(lf) : e;
    append_raw(output, p, static_cast<std::size_t>(piece_end - p));
    if (lf == nullptr) break;
    append_raw(output, "\r\n", 2);
    p = piece_end + 1;
  }
}

}  // namespace floveran
