// Header lines 1 to head_rows (none when head_rows is below 1):
//   line 1: the title prefix, then the line as read, newline included;
//   line 2: four label tokens and one area per column are scanned; a failed scan
//           leaves its area at 0.0 and the position where the scan stopped; the
//           area row is written and the rest of the input line dropped;
//   other:  copied as read.
// A header line that is not there (the input ended before it) writes nothing; once
// the input has ended past the area line nothing more can follow, so the pass ends.
// Then every column whose area is still 0 is reported, once.
//
// Standard error also gets what a table from a spreadsheet or another program may
// hide here: a UTF-8 byte order mark in front of line 1, areas whose number goes
// on into text that is not part of it, and lines among the head rows that read
// as records (which are copied, not converted).
#include "table/header.h"

#include <string>
#include <string_view>

#include "numbers/scan.h"
#include "streams/fields.h"
#include "table/layout.h"

namespace floveran {
namespace {

void write_title_prefix(RunState& state, const RunSettings& settings) {
  TextOutput& out = state.output;
  write_text(out, kTitleBeforeName);
  write_text(out, settings.input_name);
  write_text(out, kTitleBeforeTimestep);
  write_fixed(out, settings.timestep_hours, kTimestepDecimals);
  write_text(out, kTitleAfterTimestep);
}

void copy_area_line(RunState& state, const RunSettings& settings) {
  TextInput& in = state.input;
  TextOutput& out = state.output;
  // "%s%s%s%s": the labels are not used; a failed scan stops the four.
  for (int i = 0; i < kAreaLineLabelCount; ++i) {
    if (skip_token(in) != 1) break;
  }
  // An area that went on is told once the next scan shows what became of the rest.
  std::int64_t going_on = 0;
  std::int32_t going_on_column = 0;
  std::int64_t going_on_line = 0;
  std::string going_on_text;
  double going_on_area = 0.0;
  const auto tell = [&](AreaRest rest) {
    if (going_on_column == 0) return;
    if (++going_on <= static_cast<std::int64_t>(kFindingsListed)) {
      report_area_going_on(state.diagnostics, going_on_line, going_on_column, going_on_text, going_on_area, rest);
    }
    going_on_column = 0;
  };
  for (std::int32_t c = 1; c <= settings.column_count; ++c) {
    double area = 0.0;
    const bool read = scan_double(in, area) == 1;
    if (read) state.areas[static_cast<std::size_t>(c)] = area;
    tell(read ? AreaRest::next_area : AreaRest::next_not_a_number);
    if (read && text_goes_on(in)) [[unlikely]] {
      going_on_column = c;
      going_on_line = consumed_line_ends(in) + 1;
      going_on_text = text_going_on(in, kShownTextBytes);
      going_on_area = area;
    }
  }
  tell(AreaRest::dropped);
  if (going_on > static_cast<std::int64_t>(kFindingsListed)) report_areas_going_on_total(state.diagnostics, going_on);
  write_text(out, kAreaRowLabels);
  for (std::int32_t c = 1; c <= settings.column_count; ++c) {
    write_plain(out, kFieldSeparator);
    write_fixed(out, state.areas[static_cast<std::size_t>(c)], kAreaDecimals);
  }
  write_text(out, "\n");
  skip_line(in);
}

// Whether a header line reads as a record: four whole numbers that make a
// plausible date (month 1 to 12, day 1 to 31, hour 0 to 24), each followed by
// white space, and a number behind them. A line of station numbers, such as
// 0 0 0 0 6335, is not one.
bool reads_as_record(std::string_view line) {
  const char* p = line.data();
  const char* const last = line.data() + line.size();
  std::int32_t date[kDateFieldCount] = {};
  for (std::int32_t& field : date) {
    const ScanEnd scan = scan_int(p, last, field);
    if (scan.result != 1 || scan.stop == last || !is_space(static_cast<unsigned char>(*scan.stop))) return false;
    p = scan.stop;
  }
  double value = 0.0;
  return date[1] >= 1 && date[1] <= 12 && date[2] >= 1 && date[2] <= 31 && date[3] >= 0 && date[3] <= 24 &&
         scan_double_grammar(p, last, value).result == 1;
}

// The line in front of the input, up to a length that any record's start fits in.
constexpr std::size_t kLookedAtBytes = 200;

}  // namespace

void copy_header_block(RunState& state, const RunSettings& settings) {
  std::int64_t records_among_them = 0;
  for (std::int32_t i = 1; i <= settings.head_rows; ++i) {
    if (i == 2) {
      copy_area_line(state, settings);
      continue;
    }
    if (peek_byte(state.input) < 0) {
      if (i > 2) break;
      continue;
    }
    if (i == 1) {
      if (peek_text(state.input, window_begin(state.input), 3) == "\xef\xbb\xbf") {
        report_byte_order_mark(state.diagnostics);
      }
      write_title_prefix(state, settings);
    } else {
      const std::string line = peek_text(state.input, window_begin(state.input), kLookedAtBytes);
      if (reads_as_record(line) && ++records_among_them <= kHeaderRecordsListed) {
        report_header_record(state.diagnostics, consumed_line_ends(state.input) + 1, line, settings.head_rows);
      }
    }
    copy_line(state.input, state.output);
  }
  if (records_among_them > kHeaderRecordsListed) {
    report_header_records_total(state.diagnostics, records_among_them, settings.head_rows);
  }
  report_zero_areas(state.diagnostics, state.areas, settings.column_count, settings.head_rows, settings.method);
}

}  // namespace floveran
