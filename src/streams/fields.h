// The fields of the tables on the streams: the scanners of the numbers layer
// applied to the input stream's window, and the number writers filling the output
// stream's buffer directly.
//
// Every scan here keeps the input's line count: white space that may hold an LF is
// skipped by skip_white_space, which counts them. The fast paths take only what
// cannot hold one: at most one tab or blank in front of the item, then the item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "numbers/number_format.h"
#include "numbers/plain_values.h"
#include "numbers/scan.h"
#include "streams/text_input.h"
#include "streams/text_output.h"

namespace floveran {

// Skips white space on the input, reading on as needed, and counts the LFs in it.
void skip_white_space(TextInput& in);

// Whether the next item stands right at the window's start, or behind a single tab
// or blank: then a scan skips no line end on the way to it.
inline bool item_close_ahead(const TextInput& in) {
  const char* p = window_begin(in);
  const char* const last = window_end(in);
  if (p != last && (*p == '\t' || *p == ' ')) ++p;
  return p != last && !is_space(static_cast<unsigned char>(*p));
}

// An item (a date field or a value) whose number was followed directly, with no
// white space between, by bytes that are not part of it: the scan of the next item
// began on them. `index` is that next item's, so the item that went on is the one
// in front of it.
struct FieldGoingOn {
  int index = 0;
  std::int64_t line = 0;
  std::string text;  // the item's whole text, up to the limit given
};

// Whether the byte at the window's start, where the next item's scan begins,
// carries on the item read last: it is there and is not white space.
inline bool text_goes_on(const TextInput& in) {
  const char* const p = window_begin(in);
  return p != window_end(in) && !is_space(static_cast<unsigned char>(*p));
}
// The text of the item read last, which went on (text_goes_on): from its first
// byte, looked for in front of the window, to the white space behind what went
// on; up to `limit` bytes. Nothing is consumed.
std::string text_going_on(TextInput& in, std::size_t limit);

// "%d%d..." with `count` conversions as one scan: stops at the first failure and
// returns the number assigned, or -1 when the input ended before the first. When
// `failed` is given, it receives the scan that failed (its start, and 0 or -1),
// whose pointers hold until the next read. When `going_on` is given, each field
// scanned whose text goes on into the next is noted there.
int scan_ints(TextInput& in, std::int32_t* values, int count, ScanEnd* failed = nullptr,
              std::vector<FieldGoingOn>* going_on = nullptr, std::size_t shown_text = 0);

// "%lf" on the input, in two parts. The common one: a plain number in the window,
// behind at most one tab or blank, read in place (the plain path never stops at the
// end of its span, so nothing is left to extend); false when the value is anything
// else, and nothing is consumed then.
inline bool read_plain_value(TextInput& in, double& value) {
#ifdef FLOVERAN_REFERENCE_PATHS
  (void)in;
  (void)value;
  return false;
#else
  const char* const last = window_end(in);
  const char* p = window_begin(in);
  if (p != last && (*p == '\t' || *p == ' ')) ++p;  // the field separator
  if (const char* stop = scan_plain_decimal(p, last, value)) [[likely]] {
    consume_input_to(in, stop);
    return true;
  }
  return false;
#endif
}
// The same for a value that must stand behind a tab or a blank, as each value of a
// record does behind the field before it: false also where it stands right behind
// that field's text, which went on.
inline bool read_separated_plain_value(TextInput& in, double& value) {
#ifdef FLOVERAN_REFERENCE_PATHS
  (void)in;
  (void)value;
  return false;
#else
  const char* const last = window_end(in);
  const char* const p = window_begin(in);
  if (p == last || (*p != '\t' && *p != ' ')) return false;
  if (const char* stop = scan_plain_decimal(p + 1, last, value)) [[likely]] {
    consume_input_to(in, stop);
    return true;
  }
  return false;
#endif
}
// The whole scan, for everything else: the white space counted, then the grammar.
// Returns the scan's end, whose pointers hold until the next read.
ScanEnd scan_value(TextInput& in, double& value);
inline int scan_double(TextInput& in, double& value) {
  if (read_plain_value(in, value)) return 1;
  return scan_value(in, value).result;
}

// Plain values one after the other, as read_plain_value reads them, into
// values[0], values[1], ...: runs of them through `kernel`, a vector kernel
// (none at the scalar level), which stops before any value it is not sure of;
// read_plain_value takes that one, and the kernel goes on behind it as long as
// its last run read something. Each value read so stands behind a tab or a blank:
// one that begins right behind the value before it (whose text went on) is left
// to the whole scan. Returns how many were read, `count` or the index of the
// first value that needs the whole scan (scan_value), of which nothing is
// consumed. No line end is passed.
int read_plain_values(TextInput& in, PlainValuesKernel kernel, double* values, int count);

// The values that read_values could not scan, and the first of them.
struct ValueFailures {
  std::int32_t count = 0;              // values not scanned
  bool first_noted = false;            // the first is described below; later ones are only counted
  bool input_ended = false;            // ... the input ended in front of it
  std::int64_t line = 0;               // ... the line its scan stopped on
  std::string text;                    // ... the text from where its item began, up to the
                                       // limit given and in front of the next line end
  std::vector<FieldGoingOn> going_on;  // values whose scan began on the text of the one
                                       // in front of them (the first of a call: on the
                                       // item read before the call)
};

// "%lf" `count` times, as that many scan_double calls: the plain values through
// `kernel` (read_plain_values), every other by the whole scan. scanned[i] tells
// whether values[i] was assigned (it is 0 when not); each value not scanned is
// counted in `failures`, and the first one ever is described there, with up to
// `shown_text` bytes of its text; so is each value read that began right behind
// the text of the item in front of it. The record loop reads every value so, and the
// fuzz target of the scans holds this against scan_double.
void read_values(TextInput& in, PlainValuesKernel kernel, double* values, bool* scanned, int count,
                 ValueFailures& failures, std::size_t shown_text);

// "%s" on the input, the token dropped.
int skip_token(TextInput& in);

// "%d", "%.<decimals>lf" and "%.<precision>lg" into the output.
inline void write_int(TextOutput& out, std::int32_t value) {
  output_advance(out, format_int(value, output_space(out, 12)));
}
inline void write_fixed(TextOutput& out, double value, int decimals) {
  output_advance(out, format_fixed(value, decimals, output_space(out, kFormatCapacity)));
}
inline void write_general(TextOutput& out, double value, int precision) {
  output_advance(out, format_general(value, precision, output_space(out, kFormatCapacity)));
}
// The same text, by format_general's fast path and its exact fallback, out of
// line: for the few values the batches of a vector level leave, so that the
// scalar record loop stays format_general's only caller, which has it inlined.
void write_general_out_of_line(TextOutput& out, double value, int precision);

}  // namespace floveran
