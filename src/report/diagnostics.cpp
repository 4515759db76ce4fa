// The texts of standard error, and how each goes out: the console's held bytes
// first, then the line, flushed at once.
#include "report/diagnostics.h"

#include <utility>

#include "numbers/number_format.h"
#include "numbers/scan.h"

namespace floveran {
namespace {

// Every line on standard error starts with this prefix, so the tool's lines can be told apart from
// those of other programs in a shared log.
constexpr std::string_view kPrefix = "floveran: ";
// The precision handed to format_general for every number shown on standard error: areas, values,
// argument readings and converted results.
constexpr int kArgumentValuePrecision = 15;
// Caps how many runs of zero-area columns zero_column_list names; a table with more runs ends its
// list with " and more".
constexpr std::size_t kListedColumnRanges = 20;

// Flushes the console's held bytes before writing, so a line on standard output is not shown after
// an error line that came later when both reach one terminal. Flushing standard error right after
// each line keeps that order and leaves the line written even if the run is ended by an interrupt.
// The console pointer is null until open_diagnostics sets it, so lines reported before then skip
// the console flush.
void report(Diagnostics& diagnostics, std::string_view text) {
  if (diagnostics.console != nullptr) flush_output(*diagnostics.console);
  write_text(diagnostics.errors, kPrefix);
  write_text(diagnostics.errors, text);
  write_text(diagnostics.errors, "\n");
  flush_output(diagnostics.errors);
}

// A line about the table or the arguments, which --strict counts.
void report_finding(Diagnostics& diagnostics, std::string_view text) {
  // The count rises before the line is written, so a finding counts for --strict even if its write
  // to standard error fails.
  ++diagnostics.findings;
  report(diagnostics, text);
}

// "NAME:LINE: ", the form of a line about a line of the table; "NAME: " for one
// about the table as a whole.
std::string at_line(const Diagnostics& diagnostics, std::int64_t line) {
  return diagnostics.table + ":" + std::to_string(line) + ": ";
}
std::string in_table(const Diagnostics& diagnostics) { return diagnostics.table + ": "; }

// "1 line", "2 lines".
std::string count_of(std::int64_t n, std::string_view thing) {
  // Only exactly 1 is singular: count_of(0, "line") gives "0 lines", count_of(1, "record") gives
  // "1 record".
  return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

std::string decimal_text(double value) {
  // format_general writes into this buffer and returns the length written, which bounds the string
  // built from it.
  char text[kFormatCapacity];
  return std::string(text, format_general(value, kArgumentValuePrecision, text));
}

std::string_view argument_name(int position) {
  // Only positions 3 to 6 are numeric arguments; the default names position 6, and any other
  // position would fall to it as well.
  switch (position) {
    case 3:
      return "head rows";
    case 4:
      return "columns";
    case 5:
      return "time step in hours";
    default:
      return "method";
  }
}

std::string_view file_failure_text(FileFailure failure) {
  // Each text ends in a space, since the quoted file name follows directly; the default covers a
  // failed write and any other value.
  switch (failure) {
    case FileFailure::open_input:
      return "cannot open the input ";
    case FileFailure::open_output:
      return "cannot open the output ";
    case FileFailure::read_input:
      return "cannot read the input ";
    default:
      return "cannot write the output ";
  }
}

// "3, 5 to 7, 12": the zero columns as runs, the first kListedColumnRanges of them.
std::string zero_column_list(const std::vector<double>& areas, std::int32_t column_count, std::int64_t& zeros) {
  std::string list;
  std::size_t runs = 0;
  // The count is an out parameter, reset here because the caller reads it even when no column has
  // area 0.
  zeros = 0;
  // Columns are numbered from 1, matching areas' indices; index 0 is never read here.
  for (std::int32_t c = 1; c <= column_count; ++c) {
    if (areas[static_cast<std::size_t>(c)] != 0.0) continue;
    std::int32_t last = c;
    while (last < column_count && areas[static_cast<std::size_t>(last) + 1] == 0.0) ++last;
    // Extends the run over each following zero column. Example: areas 0 in columns 3, 5, 6 and 7
    // give the list "3, 5 to 7" and zeros = 4.
    zeros += last - c + 1;
    // Runs past the cap still add to zeros, so the count in the message stays complete while the
    // list is cut.
    if (++runs <= kListedColumnRanges) {
      if (runs > 1) list += ", ";
      list += std::to_string(c);
      if (last > c) list += " to " + std::to_string(last);
    } else if (runs == kListedColumnRanges + 1) {
      // Written once only, when the first run past the cap is met; later runs add nothing to the
      // text.
      list += " and more";
    }
    // Jumps to the run's last column; the loop's ++c then moves past it, so no column of the run
    // is counted twice.
    c = last;
  }
  return list;
}

}  // namespace

void open_diagnostics(Diagnostics& diagnostics, TextOutput& console) {
  // The console is kept by pointer, so it must outlive every report made through these
  // diagnostics.
  open_standard_error(diagnostics.errors);
  diagnostics.console = &console;
}

// Makes a file name readable on one line: printable ASCII and valid UTF-8 sequences pass as they
// are, any other byte becomes \xHH. Unlike quoted, it adds no quotes and leaves backslashes and
// quotes unescaped.
std::string shown_name(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  const auto escape = [&](unsigned char c) {
    text += "\\x";
    text += kHex[c >> 4];
    text += kHex[c & 15];
  };
  // The index advances inside the loop, by 1 for a single byte or by the length of an accepted
  // UTF-8 sequence.
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x20 && c <= 0x7E) {
      text += name[i++];
      continue;
    }
    // A sequence of UTF-8: its length by the lead byte, its continuation bytes,
    // and no overlong form, surrogate or code point above U+10FFFF.
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 can only start overlong forms, and bytes above 0xF4 or between 0x80
    // and 0xBF start no sequence; all of these leave length at 0 and are escaped alone.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07u;
    }
    // A sequence cut off by the end of the name fails here, before any byte beyond the name is
    // read.
    bool valid = length > 0 && i + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      // The loop stops at the first byte that is not a continuation byte; the partly built code is
      // then never used.
      valid = (next & 0xC0u) == 0x80u;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Each check rejects one bad form. Example: E0 80 80 decodes to 0, below 0x800, so it is
    // overlong; C2 80 decodes to U+0080, a C1 control, so it is rejected too and shown as
    // \xc2\x80.
    valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF) && !(code >= 0x80 && code <= 0x9F);  // C1 controls escaped
    if (!valid) {
      // Only the lead byte is escaped; scanning resumes at the next byte, so the bytes of a
      // rejected sequence are each judged on their own.
      escape(c);
      ++i;
      continue;
    }
    text.append(name.substr(i, length));
    i += length;
  }
  return text;
}

// Quotes bytes the way a C string literal would show them. Example: the bytes a, tab, ", b give
// "a\t\"b" with the outer quotes. Every byte outside printable ASCII is escaped as \xHH, valid
// UTF-8 included.
std::string quoted(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "\"";
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\\' || c == '"') {
      text += '\\';
      text += byte;
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c >= 0x20 && c <= 0x7E) {
      text += byte;
    } else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text + "\"";
}

// report_argument_readings calls this for an integer argument whose text is not wholly a number,
// and for a time step that is not wholly a number or was replaced. A whole-number reading reaches
// the else branch only when it was replaced, which is why that branch says 1 is used.
void report_argument(Diagnostics& diagnostics, const ArgumentReading& reading) {
  std::string text = "argument " + std::to_string(reading.position) + " (" +
                     std::string(argument_name(reading.position)) + ") " + quoted(reading.text);
  const std::string value = decimal_text(reading.value);
  if (!reading.whole_number) {
    text += " is not wholly a number; read as " + value;
    if (reading.timestep_replaced) text += ", which is not above 0, so 1 is used";
  } else {
    text += " is not above 0; 1 is used";
  }
  // A method read as 1 converts m3/s into mm per time step; any other reading, 0 from a non-number
  // included, is told as the reverse, as direction does.
  if (reading.position == 6) {
    text += reading.value == 1.0 ? ", which converts m3/s into mm per time step"
                                 : ", which converts mm per time step into m3/s";
  }
  report_finding(diagnostics, text);
}

namespace {
std::string_view direction(std::int32_t method) {
  // Only method 1 is the forward direction; any other value reads as the reverse.
  return method == 1 ? "m3/s into mm per time step" : "mm per time step into m3/s";
}
}  // namespace

void report_timestep_infinite(Diagnostics& diagnostics, std::string_view text, std::int32_t method) {
  // Called when the time step reads as infinity. The message names the results by method: method 1
  // or any other value.
  report_finding(diagnostics, "argument 5 (time step in hours) " + quoted(text) +
                                  " is read as 1.#INF, a number too large; every value becomes " +
                                  (method == 1 ? "1.#INF, -1.#INF or -1.#IND" : "0 or -0"));
}

void report_method_neither(Diagnostics& diagnostics, std::string_view text, std::int32_t method) {
  // report_argument_readings calls this only when the text is a whole integer and reads as neither
  // 1 nor 2.
  report_finding(diagnostics, "argument 6 (method) " + quoted(text) + " is neither 1 nor 2; it converts " +
                                  std::string(direction(method)));
}

void report_columns_not_used(Diagnostics& diagnostics, std::string_view text, std::int32_t counted) {
  // The suggested --columns value comes from atoi, so text such as "12x" suggests 12.
  report_finding(diagnostics, "argument 4 (columns) " + quoted(text) +
                                  " is not used when more than four arguments are given; the columns were counted: " +
                                  std::to_string(counted) + "; to give both, put --columns " +
                                  std::to_string(floveran::atoi(text)) + " in front of the file names");
}

void report_threads_ignored(Diagnostics& diagnostics, std::string_view text) {
  // Uses report, not report_finding, so an ignored FLOVERAN_THREADS is not counted for --strict.
  // The text is cut to kShownTextBytes before quoting, so escapes can make the shown text longer.
  report(diagnostics, "FLOVERAN_THREADS " + quoted(text.substr(0, kShownTextBytes)) +
                          " is not a whole number above 0; it is ignored");
}

void report_columns_left_out(Diagnostics& diagnostics, std::int32_t count, std::string_view token,
                             std::int64_t fields_left_out) {
  std::string text = at_line(diagnostics, 2) + "counting stopped ";
  // A token means counting stopped at a field reading as 0; an empty token means fields followed
  // that tabs did not separate.
  if (!token.empty()) {
    text += "at " + quoted(token.substr(0, kShownTextBytes)) + ", which reads as 0, after " + count_of(count, "column");
  } else {
    text += "after " + count_of(count, "column") + ", since the fields behind it are not separated by tabs";
  }
  text += "; " + std::to_string(fields_left_out) + " more field" + (fields_left_out == 1 ? "" : "s") +
          " left out; if there are more gauges, give their number as the fourth and last argument";
  report_finding(diagnostics, text);
}

void report_area_line_separator(Diagnostics& diagnostics, char separator) {
  // Any separator other than a semicolon is told as commas.
  report_finding(diagnostics, at_line(diagnostics, 2) + "the area line holds no tabs, but " +
                                  (separator == ';' ? "semicolons" : "commas") +
                                  " between its fields; the fields of the table must be separated by tabs (save it "
                                  "as tab-separated text, with a decimal point)");
}

void report_byte_order_mark(Diagnostics& diagnostics) {
  report_finding(diagnostics, at_line(diagnostics, 1) +
                                  "the table begins with a UTF-8 byte order mark (\\xef\\xbb\\xbf), which is copied "
                                  "into the output's title line as it is; save the table without it");
}

void report_area_going_on(Diagnostics& diagnostics, std::int64_t line, std::int32_t column, std::string_view text,
                          double area, AreaRest rest) {
  // The three AreaRest cases each finish the sentence after "the text behind the number ".
  std::string told = at_line(diagnostics, line) + "the area of column " + std::to_string(column) + " " + quoted(text) +
                     " was read as " + decimal_text(area) + "; the text behind the number ";
  switch (rest) {
    case AreaRest::dropped:
      told += "was dropped";
      break;
    case AreaRest::next_area:
      told += "was read as the next area";
      break;
    case AreaRest::next_not_a_number:
      told += "is not a number, so the next area is 0";
      break;
  }
  report_finding(diagnostics, told);
}

void report_areas_going_on_total(Diagnostics& diagnostics, std::int64_t count) {
  // The total line is itself a finding, on top of those listed before it.
  report_finding(diagnostics, at_line(diagnostics, 2) + std::to_string(count) +
                                  " areas in all went on behind their number; the first " +
                                  std::to_string(kFindingsListed) + " are listed above");
}

void report_header_record(Diagnostics& diagnostics, std::int64_t line, std::string_view text, std::int32_t head_rows) {
  // The text is cut to kShownTextBytes before quoting, so a long head line does not flood standard
  // error.
  report_finding(diagnostics, at_line(diagnostics, line) + quoted(text.substr(0, kShownTextBytes)) +
                                  " reads as a record, but is copied unconverted as a header line, one of the " +
                                  std::to_string(head_rows) + " head rows (argument 3); is that number right?");
}

void report_header_records_total(Diagnostics& diagnostics, std::int64_t count, std::int32_t head_rows) {
  report_finding(diagnostics, in_table(diagnostics) + std::to_string(count) + " of the " + std::to_string(head_rows) +
                                  " head rows in all read as records; the first " +
                                  std::to_string(kHeaderRecordsListed) + " are listed above");
}

void report_zero_areas(Diagnostics& diagnostics, const std::vector<double>& areas, std::int32_t column_count,
                       std::int32_t head_rows, std::int32_t method) {
  std::int64_t zeros = 0;
  // Builds the list first, since zeros is known only after the scan; with no zero column nothing
  // is reported.
  const std::string list = zero_column_list(areas, column_count, zeros);
  if (zeros == 0) return;
  std::string text = (head_rows < 2 ? in_table(diagnostics) : at_line(diagnostics, 2)) + "area 0 for " +
                     count_of(zeros, "column") + ": " + list + " (";
  text += head_rows < 2 ? "line 2 is not read with fewer than 2 head rows" : "not a number, or 0, on line 2";
  text += zeros == 1 ? "); its values become " : "); their values become ";
  text += method == 1 ? "1.#INF, -1.#INF or -1.#IND" : "0 or -0";
  report_finding(diagnostics, text);
}

void report_record_ran_over(Diagnostics& diagnostics, std::int64_t record_line, std::int64_t last_line,
                            std::int32_t column_count) {
  // Every call counts the record, but only the first kRanOverListed are reported;
  // report_ran_over_total gives the full number when the cap was passed.
  if (++diagnostics.records_ran_over > kRanOverListed) return;
  report_finding(diagnostics, at_line(diagnostics, record_line) + "fewer values than columns (" +
                                  std::to_string(column_count) + "); the record was read on into line " +
                                  std::to_string(last_line));
}

void report_ran_over_total(Diagnostics& diagnostics) {
  // With kRanOverListed or fewer, each record was already listed, so no total line is added.
  if (diagnostics.records_ran_over <= kRanOverListed) return;
  report_finding(diagnostics, in_table(diagnostics) + std::to_string(diagnostics.records_ran_over) +
                                  " records in all were read on into a later line; the first " +
                                  std::to_string(kRanOverListed) + " are listed above");
}

void report_records_stopped(Diagnostics& diagnostics, const RecordStop& stop) {
  std::string text = at_line(diagnostics, stop.line) + "stopped at ";
  switch (stop.cause) {
    case StopCause::not_a_date:
      text += quoted(stop.text) + ", which is not a date of four whole numbers";
      break;
    case StopCause::not_a_number:
      text += quoted(stop.text) + ", which is not a number";
      break;
    case StopCause::end_inside_record:
      text += "the end of the input, inside a record";
      break;
    case StopCause::ctrl_z:
      text += quoted(stop.text) + ", a Ctrl-Z byte that ends the input";
      break;
  }
  text += "; " + count_of(stop.records_converted, "record") + " converted";
  // A negative last_row_values means there is no partly filled last record to tell of.
  if (stop.last_row_values >= 0) {
    text +=
        " (the last with " + std::to_string(stop.last_row_values) + " of " + count_of(stop.column_count, "value") + ")";
  }
  text += ", " + count_of(stop.lines_not_converted, "line") + " not converted";
  report_finding(diagnostics, text);
}

bool any_findings(const RecordFindings& findings) {
  return findings.going_on_count > 0 || findings.not_finite_count > 0 || findings.negative_columns > 0;
}

void note_text_going_on(RecordFindings& findings, TextGoingOn note) {
  // The count rises on every note, and the note is kept only while the count before it was below
  // kFindingsListed, so the first kFindingsListed notes are kept in order.
  if (findings.going_on_count++ < static_cast<std::int64_t>(kFindingsListed)) {
    findings.going_on.push_back(std::move(note));
  }
}

void note_not_finite(RecordFindings& findings, const ValueNotFinite& note) {
  if (findings.not_finite_count++ < static_cast<std::int64_t>(kFindingsListed)) findings.not_finite.push_back(note);
}

void note_negative(RecordFindings& findings, std::int32_t column_count, std::int32_t column, std::int64_t line,
                   double value) {
  // Sized on the first negative value to column_count + 1, so columns index it directly from 1;
  // index 0 is unused.
  if (findings.negatives.empty()) findings.negatives.resize(static_cast<std::size_t>(column_count) + 1);
  NegativeValues& negatives = findings.negatives[static_cast<std::size_t>(column)];
  // Only the first negative value of a column and its line are kept; later ones only add to the
  // count.
  if (negatives.count++ == 0) {
    negatives.first_line = line;
    negatives.first_value = value;
    ++findings.negative_columns;
  }
}

void merge_record_findings(RecordFindings& into, const RecordFindings& part, std::int64_t line_ends) {
  for (TextGoingOn note : part.going_on) {
    if (into.going_on.size() >= kFindingsListed) break;
    note.line += line_ends;
    into.going_on.push_back(std::move(note));
  }
  into.going_on_count += part.going_on_count;
  for (ValueNotFinite note : part.not_finite) {
    if (into.not_finite.size() >= kFindingsListed) break;
    note.line += line_ends;
    into.not_finite.push_back(note);
  }
  into.not_finite_count += part.not_finite_count;
  if (part.negative_columns == 0) return;
  // The negatives vector is sized from the first part that has any; a column's first line and
  // value then come from the earliest part merged that holds one.
  if (into.negatives.empty()) into.negatives.resize(part.negatives.size());
  for (std::size_t c = 1; c < part.negatives.size(); ++c) {
    const NegativeValues& found = part.negatives[c];
    if (found.count == 0) continue;
    NegativeValues& negatives = into.negatives[c];
    if (negatives.count == 0) {
      negatives.first_line = found.first_line + line_ends;
      negatives.first_value = found.first_value;
      ++into.negative_columns;
    }
    negatives.count += found.count;
  }
}

namespace {

// The four date fields in the order a record gives them; the index is masked with 3 so it stays
// within them.
constexpr std::string_view kDateFieldNames[] = {"year", "month", "day", "hour"};

// What became of the text behind the number.
std::string_view going_on_rest(const TextGoingOn& note) {
  if (note.dropped) return "dropped";
  // The hour is the last date field, so text behind it goes on to the first value; behind another
  // date field it goes on to the next.
  if (note.column == 0) return note.date_field == 3 ? "read as the first value" : "read as the next date field";
  return "read as the next value";
}

std::string field_name(std::int32_t column, std::int32_t date_field) {
  if (column == 0) return "the " + std::string(kDateFieldNames[date_field & 3]);
  return "column " + std::to_string(column);
}

}  // namespace

// Writes the kept notes in a fixed order: fields that went on, values too large, then negative
// columns, each followed by a total when more were found than listed.
void report_record_findings(Diagnostics& diagnostics, const RecordFindings& findings, std::int32_t method) {
  const auto listed = static_cast<std::int64_t>(kFindingsListed);
  for (const TextGoingOn& note : findings.going_on) {
    report_finding(diagnostics, at_line(diagnostics, note.line) + field_name(note.column, note.date_field) + " " +
                                    quoted(note.text) + " was read as " + decimal_text(note.read_as) +
                                    "; the text behind the number was " + std::string(going_on_rest(note)));
  }
  if (findings.going_on_count > listed) {
    report_finding(diagnostics, in_table(diagnostics) + std::to_string(findings.going_on_count) +
                                    " fields in all went on behind their number; the first " +
                                    std::to_string(kFindingsListed) + " are listed above");
  }
  for (const ValueNotFinite& note : findings.not_finite) {
    report_finding(diagnostics, at_line(diagnostics, note.line) + "column " + std::to_string(note.column) +
                                    ": the value read as " + decimal_text(note.value) + " becomes " +
                                    decimal_text(note.converted) + ", a number too large to convert");
  }
  if (findings.not_finite_count > listed) {
    report_finding(diagnostics, in_table(diagnostics) + std::to_string(findings.not_finite_count) +
                                    " values in all became 1.#INF, -1.#INF or -1.#IND; the first " +
                                    std::to_string(kFindingsListed) + " are listed above");
  }
  if (findings.negative_columns == 0) return;
  std::int64_t shown = 0;
  for (std::size_t c = 1; c < findings.negatives.size(); ++c) {
    const NegativeValues& negatives = findings.negatives[c];
    if (negatives.count == 0) continue;
    // Columns are shown in column order, up to kFindingsListed; the rest are only counted in the
    // line below.
    if (++shown > listed) break;
    report_finding(diagnostics, at_line(diagnostics, negatives.first_line) + "column " + std::to_string(c) +
                                    ": a value below 0, " + decimal_text(negatives.first_value) + ", converted as " +
                                    (method == 1 ? "a discharge" : "a specific discharge") + "; " +
                                    count_of(negatives.count, "such value") + " in this column");
  }
  if (findings.negative_columns > listed) {
    // Names how many columns hold negative values beyond those shown, not how many values.
    report_finding(diagnostics, in_table(diagnostics) + std::to_string(findings.negative_columns - listed) +
                                    " more columns hold values below 0");
  }
  // Follows any report of negative values and counts as a finding itself, so negative values
  // always add one more to the --strict count.
  report_finding(diagnostics,
                 in_table(diagnostics) + "only values below -9990 count as missing; give missing values as -9999");
}

void report_records_summary(Diagnostics& diagnostics, std::int64_t records, std::int64_t last_line) {
  std::string text = in_table(diagnostics) + count_of(records, "record") + " converted";
  if (records > 0) text += ", the last ending on line " + std::to_string(last_line);
  // Uses report, not report_finding, so this closing line leaves the --strict count unchanged.
  report(diagnostics, text + "; 0 lines not converted");  // closes the findings above, and is none itself
}

void report_file_failure(Diagnostics& diagnostics, FileFailure failure, std::string_view name,
                         std::string_view reason) {
  report(diagnostics, std::string(file_failure_text(failure)) + quoted(name) + ": " + std::string(reason));
}

void report_written_in_place(Diagnostics& diagnostics, std::string_view output_name, std::uint64_t names,
                             std::string_view reason) {
  // More than one name means hard links; otherwise the reason the new file could not take the name
  // is given.
  const std::string why = names > 1 ? "it has " + std::to_string(names) + " names (hard links)"
                                    : "a new file cannot take its name (" + std::string(reason) + ")";
  report(diagnostics, "the output " + quoted(output_name) + " is written in place, since " + why +
                          "; a run that fails while writing it leaves it incomplete");
}

void report_columns_too_many(Diagnostics& diagnostics, std::int32_t column_count) {
  report(diagnostics,
         "cannot hold the areas of " + count_of(column_count, "column") + " in memory; is argument 4 right?");
}

void report_refusal(Diagnostics& diagnostics, std::string_view reason) { report(diagnostics, reason); }

void report_output_held(Diagnostics& diagnostics, std::string_view output_name, unsigned retries, unsigned waited_ms,
                        bool replaced) {
  // Example: 1 retry over 50 ms gives "1 more try over 50 ms"; 3 retries give "3 more tries".
  const std::string waited = std::to_string(retries) + (retries == 1 ? " more try" : " more tries") + " over " +
                             std::to_string(waited_ms) + " ms";
  report(diagnostics, quoted(output_name) + " was held by another program" +
                          (replaced ? "; the table took its name after " + waited
                                    : " and did not let the table take its name in " + waited));
}

void report_strict_failure(Diagnostics& diagnostics, std::string_view output_name, bool written) {
  // The count covers every report_finding call of the run, totals and closing hints included.
  const std::string found = "--strict: " + count_of(diagnostics.findings, "finding") + " above; ";
  report(diagnostics, found + (written ? "what was written to " + quoted(output_name) + " is not a valid table"
                                       : "the table was not written to " + quoted(output_name)));
}

}  // namespace floveran
