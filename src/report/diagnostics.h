// The diagnostics of a run on standard error: what the tool found in the command
// line or the table that the user needs to know, and the reason behind a failed
// run. Each is one line beginning "floveran: " and ending in a plain LF, written and
// flushed as soon as it is found; a clean table gives none. Standard output keeps
// its fixed texts. Every text of standard error is made in this file.
//
// The phases report facts (line numbers, counts, the text found); a line number is
// counted as in the file, from 1. The record loop's reports take their line
// numbers as values, so a loop over a part of the input could collect its facts
// and hand them on in order with the lines before its part added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "streams/text_output.h"

namespace floveran {

struct Diagnostics {
  TextOutput errors;                  // standard error
  TextOutput* console = nullptr;      // flushed first, so that the two read in order
                                      // where they go to the same place
  std::int64_t records_ran_over = 0;  // records that ran over their line end
  std::int64_t findings = 0;          // lines about the table or the arguments (what --strict fails on):
                                      // not the notes on threads, nor the reasons of failures
  std::string table;                  // the input's name as lines about it show it (shown_name)
};

// Standard error, and the console to flush in front of each line.
void open_diagnostics(Diagnostics& diagnostics, TextOutput& console);

// At most this many bytes of the text found are shown.
inline constexpr std::size_t kShownTextBytes = 40;
// The first records that ran over their line end are listed one by one, this many.
inline constexpr std::int64_t kRanOverListed = 10;

// The bytes of a text as a C string literal: printable ASCII as it is, a backslash
// and a double quote escaped, tab, CR and LF as \t, \r and \n, every other byte as
// \xHH. So no diagnostic line holds a control byte or a byte above 0x7E.
std::string quoted(std::string_view bytes);

// A file name as diagnostics show it in front of a line number: its bytes as they
// are where they are valid UTF-8 and printable (backslashes and quotes too), every
// control byte and every byte that is not valid UTF-8 as \xHH.
std::string shown_name(std::string_view name);

// A numeric argument (3 to 6) whose text is not wholly a number, or a time step not
// above 0, which is replaced by 1.
struct ArgumentReading {
  int position = 0;
  std::string_view text;
  double value = 0.0;  // what the text was read as
  bool whole_number = true;
  bool timestep_replaced = false;
};
void report_argument(Diagnostics& diagnostics, const ArgumentReading& reading);

// A time step given that is read as infinite: every value then becomes infinite
// (method 1) or 0 (method 2).
void report_timestep_infinite(Diagnostics& diagnostics, std::string_view text, std::int32_t method);
// A method argument that is a whole number other than 1 and 2.
void report_method_neither(Diagnostics& diagnostics, std::string_view text, std::int32_t method);
// Argument 4 with more than four arguments, where it is not used: `value` is what
// it reads as, `counted` the columns counted instead.
void report_columns_not_used(Diagnostics& diagnostics, std::string_view text, std::int32_t counted);

// FLOVERAN_THREADS set to a text that is not a whole number above 0.
void report_threads_ignored(Diagnostics& diagnostics, std::string_view text);

// Column detection stopped counting while fields of line 2 were left: at `token`
// (a field that reads as 0), or, with `token` empty, at a field whose further
// parts are not separated by tabs.
void report_columns_left_out(Diagnostics& diagnostics, std::int32_t count, std::string_view token,
                             std::int64_t fields_left_out);

// Line 2 holds no tab, but `separator` (a semicolon or a comma) between its fields.
void report_area_line_separator(Diagnostics& diagnostics, char separator);

// The table begins with the UTF-8 byte order mark, which is copied into the
// output's title line.
void report_byte_order_mark(Diagnostics& diagnostics);

// An area whose number is followed directly by text that is not part of it: what
// became of that text.
enum class AreaRest { dropped, next_area, next_not_a_number };
void report_area_going_on(Diagnostics& diagnostics, std::int64_t line, std::int32_t column, std::string_view text,
                          double area, AreaRest rest);
void report_areas_going_on_total(Diagnostics& diagnostics, std::int64_t count);

// A line among the head rows (3 to head_rows) that reads as a record, copied as a
// header line; the first kHeaderRecordsListed, then the count.
inline constexpr std::int64_t kHeaderRecordsListed = 3;
void report_header_record(Diagnostics& diagnostics, std::int64_t line, std::string_view text, std::int32_t head_rows);
void report_header_records_total(Diagnostics& diagnostics, std::int64_t count, std::int32_t head_rows);

// The columns whose area is 0 after the header pass (areas[c] for column c), once.
void report_zero_areas(Diagnostics& diagnostics, const std::vector<double>& areas, std::int32_t column_count,
                       std::int32_t head_rows, std::int32_t method);

// A record that began on `record_line` and ran over its line end into `last_line`
// ("read on into", as standard error says it): listed for
// the first kRanOverListed; report_ran_over_total then gives the count when there
// were more.
void report_record_ran_over(Diagnostics& diagnostics, std::int64_t record_line, std::int64_t last_line,
                            std::int32_t column_count);
void report_ran_over_total(Diagnostics& diagnostics);

// Why the record loop stopped with input left that is not white space.
enum class StopCause { not_a_date, not_a_number, end_inside_record, ctrl_z };
struct RecordStop {
  StopCause cause = StopCause::not_a_date;
  std::int64_t line = 0;  // where it stopped
  std::string text;       // found there (not for end_inside_record)
  std::int64_t records_converted = 0;
  std::int32_t last_row_values = -1;  // values of the last row, written in part; -1: none
  std::int32_t column_count = 0;
  std::int64_t lines_not_converted = 0;
};
void report_records_stopped(Diagnostics& diagnostics, const RecordStop& stop);

// What the record loop found in records it converted, noted as it goes and told
// at the end of the records (report_record_findings). A loop over a part of the
// input keeps its own, with the lines counted from its first, and the parts are
// merged in the input's order (merge_record_findings), so that the lines told are
// those of one pass.
inline constexpr std::size_t kFindingsListed = 10;
// A value or date field whose number is followed directly by bytes that are not
// part of it: those bytes were dropped (behind the last column) or read as the
// next value.
struct TextGoingOn {
  std::int64_t line = 0;
  std::int32_t column = 0;      // the gauge column; 0 for a date field
  std::int32_t date_field = 0;  // with column 0: 0 year, 1 month, 2 day, 3 hour
  std::string text;             // the field's text, up to kShownTextBytes
  double read_as = 0.0;
  bool dropped = false;
};
// A value whose conversion is infinite or not a number, where its area is not 0.
struct ValueNotFinite {
  std::int64_t line = 0;
  std::int32_t column = 0;
  double value = 0.0;
  double converted = 0.0;
};
// The values of one column below 0 and not below the missing-value threshold.
struct NegativeValues {
  std::int64_t count = 0;  // 0: none
  std::int64_t first_line = 0;
  double first_value = 0.0;
};
struct RecordFindings {
  std::vector<TextGoingOn> going_on;  // the first kFindingsListed
  std::int64_t going_on_count = 0;
  std::vector<ValueNotFinite> not_finite;  // the first kFindingsListed
  std::int64_t not_finite_count = 0;
  std::vector<NegativeValues> negatives;  // negatives[c] for column c; empty until one is found
  std::int64_t negative_columns = 0;      // columns with a count above 0
};
bool any_findings(const RecordFindings& findings);
void note_text_going_on(RecordFindings& findings, TextGoingOn note);
void note_not_finite(RecordFindings& findings, const ValueNotFinite& note);
void note_negative(RecordFindings& findings, std::int32_t column_count, std::int32_t column, std::int64_t line,
                   double value);
// Adds the findings of the part behind `into`'s, whose first line is line
// `line_ends` + 1 of the input.
void merge_record_findings(RecordFindings& into, const RecordFindings& part, std::int64_t line_ends);
// The findings, in this order: values whose text went on, values that are not
// finite, negative values per column. `method` says the direction of the values.
void report_record_findings(Diagnostics& diagnostics, const RecordFindings& findings, std::int32_t method);

// The close of a record loop that ran to the end of its input after something
// was told about its records: what was converted.
void report_records_summary(Diagnostics& diagnostics, std::int64_t records, std::int64_t last_line);

// The reason behind a failed run, after the message on the console.
enum class FileFailure { open_input, open_output, read_input, write_output };
inline constexpr std::string_view kOutputIsInput = "the output is the input file";
inline constexpr std::string_view kNoLine2 = "line 2 is missing";
inline constexpr std::string_view kLine2HoldsNoFields = "line 2 holds no fields (it has 12 characters or fewer)";
inline constexpr std::string_view kUtf16Table =
    "the table is UTF-16 text (NUL bytes between its characters); save it as UTF-8 or ANSI text";
void report_file_failure(Diagnostics& diagnostics, FileFailure failure, std::string_view name, std::string_view reason);
void report_columns_too_many(Diagnostics& diagnostics, std::int32_t column_count);
// Another program held the output when the complete table was to take its name
// (Windows: a virus scanner, an indexer): it was tried again `retries` times over
// `waited_ms`, and took it, or not (the failure's reason follows).
void report_output_held(Diagnostics& diagnostics, std::string_view output_name, unsigned retries, unsigned waited_ms,
                        bool replaced);

// An existing output that is written in place, where a failed run leaves it
// incomplete, rather than replaced by a complete table: it has `names` names
// (above 1, hard links), or else a new file cannot take its name, for the
// system's `reason`. Not a finding.
void report_written_in_place(Diagnostics& diagnostics, std::string_view output_name, std::uint64_t names,
                             std::string_view reason);

// A command line that is refused (status 1): the option and what it accepts.
void report_refusal(Diagnostics& diagnostics, std::string_view reason);
// --strict with findings: the table was not written (an output replaced only when
// complete), or, where it had gone out already, what was written is not valid.
void report_strict_failure(Diagnostics& diagnostics, std::string_view output_name, bool written);

}  // namespace floveran
