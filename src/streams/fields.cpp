// The scans of the table on the input stream, each the scanner of scan.h run on
// the stream's window by scan_input, behind white space whose LFs are counted.
#include "streams/fields.h"

#include <algorithm>

#include "numbers/number_exact.h"

namespace floveran {

// Each window is skipped up to its first byte that is not white space, and the LFs in the skipped
// span are counted before it is consumed. Only a window that was all white space is refilled, so a
// run of white space across blocks is followed to its end. An ended input returns with the window
// empty.
void skip_white_space(TextInput& in) {
  for (;;) {
    const char* const first = window_begin(in);
    const char* const stop = skip_space(first, window_end(in));
    count_consumed_line_ends(in, std::count(first, stop, '\n'));
    consume_input_to(in, stop);
    if (stop != window_end(in) || !refill_input(in)) return;
  }
}

// Walks back from the window's start over the bytes of the item read last. It stops at white
// space, at the window floor, or once `limit` bytes lie behind; for example, with "\t12ab 5" and
// the window at 'a', `from` lands on '1'.
std::string text_going_on(TextInput& in, std::size_t limit) {
  const char* const floor = window_floor(in);
  const char* from = window_begin(in);
  while (from != floor && static_cast<std::size_t>(window_begin(in) - from) < limit &&
         !is_space(static_cast<unsigned char>(from[-1]))) {
    --from;
  }
  // peek_text may read on to reach `limit` bytes; the text is then cut at its first white space,
  // so "12ab 5" gives "12ab".
  std::string text = peek_text(in, from, limit);
  const auto space =
      std::find_if(text.begin(), text.end(), [](char c) { return is_space(static_cast<unsigned char>(c)); });
  text.erase(space, text.end());
  return text;
}

int scan_ints(TextInput& in, std::int32_t* values, int count, ScanEnd* failed, std::vector<FieldGoingOn>* going_on,
              std::size_t shown_text) {
  for (int assigned = 0; assigned < count; ++assigned) {
    // As item_close_ahead, with the text of the field before looked at only where
    // no tab or blank stands in front of this one.
    const char* p = window_begin(in);
    const char* const end = window_end(in);
    // After a lone tab or blank, white space is skipped only where more of it follows; the single
    // separator is left to the scan, which crosses no line end on it.
    if (p != end && (*p == '\t' || *p == ' ')) {
      if (++p == end || is_space(static_cast<unsigned char>(*p))) skip_white_space(in);
    } else if (p == end || is_space(static_cast<unsigned char>(*p))) {
      skip_white_space(in);
    } else if (assigned > 0 && going_on != nullptr) [[unlikely]] {
      going_on->push_back({assigned, consumed_line_ends(in) + 1, text_going_on(in, shown_text)});
    }
    const ScanEnd scan =
        scan_input(in, [&](const char* first, const char* last) { return scan_int(first, last, values[assigned]); });
    if (scan.result != 1) {
      if (failed != nullptr) *failed = scan;
      // -1 only where the input ended before any field was assigned; for example, with count 4 and
      // a failure at the third field, 2 is returned.
      return scan.result < 0 && assigned == 0 ? -1 : assigned;
    }
  }
  return count;
}

ScanEnd scan_value(TextInput& in, double& value) {
  skip_white_space(in);
  return scan_input(in, [&](const char* first, const char* last) { return scan_double(first, last, value); });
}

int read_plain_values(TextInput& in, PlainValuesKernel kernel, double* values, int count) {
  int read = 0;
  // After a scalar value, the kernel is tried again only if its last run read something; a run
  // that read 0 leaves the rest of this call to read_separated_plain_value.
  bool use_kernel = kernel != nullptr;
  while (read < count) {
    if (use_kernel) {
      const char* const next = window_begin(in);
      // Without a tab or blank in front, neither path can take the value, so the loop ends and
      // leaves it to the whole scan.
      if (next == window_end(in) || (*next != '\t' && *next != ' ')) break;
      const PlainValuesEnd run =
          kernel(window_floor(in), window_begin(in), window_end(in), values + read, count - read);
      consume_input_to(in, run.stop);
      read += run.read;
      use_kernel = run.read > 0;
      if (read == count) break;
    }
    if (!read_separated_plain_value(in, values[read])) break;
    ++read;
  }
  return read;
}

void read_values(TextInput& in, PlainValuesKernel kernel, double* values, bool* scanned, int count,
                 ValueFailures& failures, std::size_t shown_text) {
  for (int i = 0; i < count;) {
    const int read = read_plain_values(in, kernel, values + i, count - i);
    for (int j = i; j < i + read; ++j) scanned[j] = true;
    i += read;
    if (i == count) break;
    // Cleared first, so a value whose scan fails reads as 0.
    values[i] = 0.0;
    // Checked before scan_value, whose white-space skip would consume the bytes that show it. The
    // note's line is the one the scan starts on.
    if (text_goes_on(in)) failures.going_on.push_back({i, consumed_line_ends(in) + 1, text_going_on(in, shown_text)});
    const ScanEnd scan = scan_value(in, values[i]);
    scanned[i] = scan.result == 1;
    if (!scanned[i]) {
      // Text that went on and is no number stops the loop, which tells of it.
      if (!failures.going_on.empty() && failures.going_on.back().index == i) failures.going_on.pop_back();
      ++failures.count;
      if (!failures.first_noted) {
        // Told now: the text's bytes hold only until the next read.
        failures.first_noted = true;
        failures.input_ended = scan.result < 0;
        failures.line = consumed_line_ends(in) + 1;
        if (scan.result == 0) failures.text = peek_text(in, scan.start, shown_text);
      }
    }
    // A failed value is passed over as well: with count 5, plain values 0 and 1 and value 2
    // failing, the loop goes on at index 3.
    ++i;
  }
}

void write_general_out_of_line(TextOutput& out, double value, int precision) {
  char* const space = output_space(out, kFormatCapacity);
  // The fast path returns nullptr where it cannot give the text; the exact one then writes into
  // the same reserved space.
  char* const end = format_general_fast(value, precision, space);
  output_advance(out, end != nullptr ? end : format_general_exact(value, precision, space));
}

int skip_token(TextInput& in) {
  // The white space, with its LFs, is counted here, so the token scan has none left to cross.
  skip_white_space(in);
  return scan_input(in, [](const char* first, const char* last) { return scan_token(first, last); }).result;
}

}  // namespace floveran
