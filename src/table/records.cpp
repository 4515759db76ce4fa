// Each record: the four date integers as one scan (fewer than four ends the loop
// and writes nothing); the progress marks; the date fields; per column one value,
// written as the missing marker when below the threshold and converted otherwise.
// A value that cannot be scanned writes nothing for its column and ends the loop
// after this record, whose row keeps the values that were read; the next column
// scans on from where the failed scan stopped. After the last column the row's
// newline is written and the rest of the input line dropped.
//
// The time step of the first record of a day is the hour equal to timestep_hours,
// compared exactly in double precision: with the default of 1.0 the dot falls on
// hour 1 and the month line on day 1, hour 1.
//
// What the loop tells on standard error costs the common record nothing: the
// scans count the LFs they pass, so a record that ran over into a later line
// shows as a line count that moved between its first date field and its last
// value. The first scan that fails notes where the loop stopped and the text
// there; only then, at the end, is the rest of the input read to count its lines.
#include "table/records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "convert/convert.h"
#include "numbers/general_layout.h"
#include "numbers/kernel_table.h"
#include "streams/fields.h"
#include "table/input_rest.h"
#include "table/layout.h"
#include "table/parallel_records.h"

namespace floveran {
namespace {

constexpr std::int32_t kValueBatch = 64;

struct RecordDate {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
};

// Held in the console's buffer: they go out with the next message or before the
// input is read again.
void show_progress(TextOutput& console, const RecordDate& date, double timestep_hours) {
  const bool first_step_of_day = static_cast<double>(date.hour) == timestep_hours;
  if (!first_step_of_day) return;
  if (date.day == 1) {
    write_text(console, "\nmonth " + std::to_string(date.month) + "/" + std::to_string(date.year) + " ");
  }
  write_plain(console, ".");
}

void write_date(TextOutput& out, const RecordDate& date) {
  const std::int32_t fields[kDateFieldCount] = {date.year, date.month, date.day, date.hour};
  for (int i = 0; i < kDateFieldCount; ++i) {
    if (i > 0) write_plain(out, kFieldSeparator);
    write_int(out, fields[i]);
  }
}

// The date that could not be scanned: the line its scan stopped on and the text
// from where its item began (none at the end of the input).
void note_date_stop(TextInput& in, RecordLoopState& loop, const ScanEnd& scan) {
  loop.stopped = true;
  loop.stop.cause = scan.result < 0 ? StopCause::end_inside_record : StopCause::not_a_date;
  loop.stop.line = consumed_line_ends(in) + 1;
  if (scan.result == 0) loop.stop.text = peek_text(in, scan.start, kShownTextBytes);
}

// The first value that could not be scanned, as read_values described it.
void note_value_stop(RecordLoopState& loop) {
  const ValueFailures& failed = loop.failed_values;
  loop.stopped = true;
  loop.stop.cause = failed.input_ended ? StopCause::end_inside_record : StopCause::not_a_number;
  loop.stop.line = failed.line;
  loop.stop.text = failed.text;
}

// The values of a batch at a vector level, written as the scalar loop writes
// them: nothing for an unread value, the missing marker, or the separator and the
// general form. A value that the kernel laid out is put together in the room
// taken once for the batch; every other goes through format_general's paths,
// which take their own.
constexpr std::size_t kBatchValueRoom = 1 + kGeneralPiecesRoom;  // the separator, then the pieces
static_assert(kValuePrecision <= kMaxBatchPrecision && kValuePrecision == kTableBatchPrecision &&
              kFieldSeparator.size() == 1);

//
// Returns whether a value written is below 0, or has a result that is not finite
// (which the text kernel never lays out), for note_unusual_values to look at: the
// common value, above 0, takes the one compare it always took.
bool write_batch(TextOutput& out, const double* values, const bool* scanned, const double* converted,
                 const std::uint64_t* fronts, const std::uint64_t* backs, const std::uint32_t* layouts,
                 std::int32_t count) {
  const std::size_t room = static_cast<std::size_t>(count) * kBatchValueRoom;
  char* p = output_space(out, room);
  bool unusual = false;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!scanned[i]) continue;
    if (values[i] < 0.0) [[unlikely]] {
      if (values[i] < kMissingThreshold) {
        for (char c : kMissingMarker) *p++ = c;
        continue;
      }
      unusual = true;
    }
    if (layouts[i] == 0) [[unlikely]] {
      unusual |= !std::isfinite(converted[i]);
      output_advance(out, p);
      write_plain(out, kFieldSeparator);
      write_general_out_of_line(out, converted[i], kValuePrecision);
      p = output_space(out, room);
      continue;
    }
    *p++ = kFieldSeparator[0];
    p = put_general_pieces(fronts[i], backs[i], layouts[i], p);
  }
  output_advance(out, p);
  return unusual;
}

// --check: the missing values of a batch, counted per gauge.
[[gnu::noinline]] void count_missing(RecordAccount& account, const double* values, const bool* scanned,
                                     std::int32_t first, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    if (scanned[i] && values[i] < kMissingThreshold) ++account.missing[static_cast<std::size_t>(first + i)];
  }
}

// --check: a record whose date was read.
[[gnu::noinline]] void note_record(RecordAccount& account, const std::int32_t* date, std::int64_t line) {
  if (account.records++ == 0) {
    std::copy(date, date + kDateFieldCount, account.first_date);
    account.first_line = line;
  }
  std::copy(date, date + kDateFieldCount, account.last_date);
  account.last_line = line;
}

// Whether a result of the batch is not finite: its exponent bits are all ones
// then, and only then adding one to them carries into the sign bit. Four integer
// operations a value, for the scalar level, which has no text kernel to leave them.
inline bool results_not_finite(const double* converted, std::int32_t count) {
  constexpr std::uint64_t kExponentBits = 0x7FF0000000000000u;
  constexpr std::uint64_t kExponentOne = 0x0010000000000000u;
  std::uint64_t carries = 0;
  for (std::int32_t i = 0; i < count; ++i)
    carries |= (std::bit_cast<std::uint64_t>(converted[i]) & kExponentBits) + kExponentOne;
  return (carries >> 63) != 0;
}

// The values of a batch below 0 that are not missing, and those whose result is
// not finite where their area is not 0 (those are told with the areas) and the
// time step is finite (an infinite one is told with the arguments).
[[gnu::noinline]] void note_unusual_values(RecordLoopState& loop, const RunSettings& settings, const double* values,
                                           const bool* scanned, const double* converted, const double* areas,
                                           std::int32_t first, std::int32_t count, std::int64_t line) {
  for (std::int32_t i = 0; i < count; ++i) {
    const double value = values[i];
    if (!scanned[i] || value < kMissingThreshold) continue;
    if (value < 0.0) note_negative(loop.findings, settings.column_count, first + i, line, value);
    if (!std::isfinite(converted[i]) && areas[i] != 0.0 && std::isfinite(settings.timestep_hours)) {
      note_not_finite(loop.findings, {line, first + i, value, converted[i]});
    }
  }
}

// The values of a batch whose scan began on the text of the item in front of them
// (read_values noted them): that item went on into the next value. They wait in
// `pending` until the record is read whole. `before` is what the item in front of
// the batch was read as: the last value of the batch before, or the hour.
[[gnu::noinline]] void note_values_going_on(RecordLoopState& loop, const double* values, std::int32_t first,
                                            double before) {
  for (FieldGoingOn& found : loop.failed_values.going_on) {
    TextGoingOn note;
    note.line = found.line;
    note.column = first + found.index - 1;
    note.date_field = note.column == 0 ? kDateFieldCount - 1 : 0;
    note.text = std::move(found.text);
    note.read_as = found.index > 0 ? values[found.index - 1] : before;
    loop.pending.push_back(std::move(note));
  }
  loop.failed_values.going_on.clear();
}

// One batch of values at a vector level: the plain values read and the text of
// the results laid out by the two kernels of one table; every value they leave
// goes through the whole scan and format_general's paths as at the scalar level.
// Out of the record loop, so that the scalar level runs that loop as it was.
[[gnu::noinline]] double convert_batch_with_kernels(const RecordStreams& streams, const RunSettings& settings,
                                                    const VectorKernels& kernels, std::int32_t first,
                                                    std::int32_t count, RecordLoopState& loop, std::int64_t line,
                                                    double before) {
  double values[kValueBatch];
  bool scanned[kValueBatch];
  read_values(streams.input, kernels.read_plain_values, values, scanned, count, loop.failed_values, kShownTextBytes);
  if (!loop.failed_values.going_on.empty()) [[unlikely]]
    note_values_going_on(loop, values, first, before);
  if (streams.account != nullptr) count_missing(*streams.account, values, scanned, first, count);
  double converted[kValueBatch];
  const double* const areas = streams.areas.data() + first;
  for (std::int32_t i = 0; i < count; ++i) {
    converted[i] = convert_value(values[i], areas[i], settings.timestep_hours, settings.method);
  }
  std::uint64_t fronts[kValueBatch];
  std::uint64_t backs[kValueBatch];
  std::uint32_t layouts[kValueBatch];
  kernels.lay_out_general_texts(converted, count, kValuePrecision, fronts, backs, layouts);
  if (write_batch(streams.output, values, scanned, converted, fronts, backs, layouts, count)) [[unlikely]] {
    note_unusual_values(loop, settings, values, scanned, converted, areas, first, count, line);
  }
  return values[count - 1];
}

// The values of one record, read, converted and written a batch at a time. Reading
// and writing share no state, so the bytes are those of one column after the
// other; each value is converted with the same operations as on its own (a missing
// or unread one too, whose result is not written), and the values of a batch no
// longer wait on each other. At a vector level (`kernels` set) the kernels take
// each batch. A function of its own, which holds nothing but this, so that the
// loops keep their state in registers.
[[gnu::noinline]] double convert_values(const RecordStreams& streams, const RunSettings& settings,
                                        const VectorKernels* kernels, RecordLoopState& loop, std::int64_t line,
                                        double hour) {
  TextInput& in = streams.input;
  TextOutput& out = streams.output;
  double before = hour;  // what the item in front of the batch was read as
  for (std::int32_t first = 1; first <= settings.column_count; first += kValueBatch) {
    const std::int32_t count = std::min(kValueBatch, settings.column_count - first + 1);
    if (kernels != nullptr) {
      before = convert_batch_with_kernels(streams, settings, *kernels, first, count, loop, line, before);
      continue;
    }
    double values[kValueBatch];
    bool scanned[kValueBatch];
    read_values(in, nullptr, values, scanned, count, loop.failed_values, kShownTextBytes);
    if (!loop.failed_values.going_on.empty()) [[unlikely]]
      note_values_going_on(loop, values, first, before);
    before = values[count - 1];
    if (streams.account != nullptr) count_missing(*streams.account, values, scanned, first, count);
    double converted[kValueBatch];
    const double* const areas = streams.areas.data() + first;
    for (std::int32_t i = 0; i < count; ++i) {
      converted[i] = convert_value(values[i], areas[i], settings.timestep_hours, settings.method);
    }
    bool unusual = false;  // as write_batch tells it
    for (std::int32_t i = 0; i < count; ++i) {
      if (!scanned[i]) continue;
      if (values[i] < 0.0) [[unlikely]] {
        if (values[i] < kMissingThreshold) {
          write_plain(out, kMissingMarker);
          continue;
        }
        unusual = true;
      }
      write_plain(out, kFieldSeparator);
      write_general(out, converted[i], kValuePrecision);
    }
    if (unusual || results_not_finite(converted, count)) [[unlikely]] {
      note_unusual_values(loop, settings, values, scanned, converted, areas, first, count, line);
    }
  }
  return before;
}

// A record written: its fields whose text went on, in the order of the line (the
// date fields, the values, and the text dropped behind the last), are noted. Text
// that went on into a value that failed is not among them: the loop's stop tells
// of it.
[[gnu::noinline]] void note_record_going_on(TextInput& in, RecordLoopState& loop, const std::int32_t* fields,
                                            const RunSettings& settings, double last_value) {
  for (FieldGoingOn& found : loop.date_going_on) {
    TextGoingOn note;
    note.line = found.line;
    note.date_field = found.index - 1;
    note.text = std::move(found.text);
    note.read_as = fields[found.index - 1];
    note_text_going_on(loop.findings, std::move(note));
  }
  loop.date_going_on.clear();
  for (TextGoingOn& note : loop.pending) note_text_going_on(loop.findings, std::move(note));
  loop.pending.clear();
  // Behind a value that failed stands its text, which the stop tells of.
  if (loop.failed_values.count == 0 && text_goes_on(in)) {
    TextGoingOn note;
    note.line = consumed_line_ends(in) + 1;
    note.column = settings.column_count;
    note.date_field = kDateFieldCount - 1;
    note.text = text_going_on(in, kShownTextBytes);
    note.read_as = last_value;
    note.dropped = true;
    note_text_going_on(loop.findings, std::move(note));
  }
}

// The reports of the loop's end. The rest of the input is read only when the loop
// stopped at a failed scan or at a Ctrl-Z, which may have cut off more records.
[[gnu::noinline]] void report_loop_end(RunState& state, const RunSettings& settings, RecordLoopState& loop) {
  TextInput& in = state.input;
  Diagnostics& diagnostics = state.diagnostics;
  if (output_error(state.output) != 0 || input_error(in) != 0) return;  // the driver reports these
  // Where the loop ran to the end of its input, a summary closes what was told.
  const auto report_end = [&] {
    report_record_findings(diagnostics, loop.findings, settings.method);
    report_ran_over_total(diagnostics);
    if (any_findings(loop.findings) || diagnostics.records_ran_over > 0) {
      report_records_summary(diagnostics, loop.records, loop.last_record_line);
    }
  };
  if (!loop.stopped && !input_ended_at_ctrl_z(in)) {
    report_end();
    return;
  }
  const std::int64_t line_of_end = consumed_line_ends(in) + 1;
  const InputRest rest = read_rest_of_input(in);
  if (input_error(in) != 0) return;  // the lines of the rest are not known; the driver reports it
  if (rest.data_past_ctrl_z && (!loop.stopped || loop.stop.cause == StopCause::end_inside_record)) {
    if (!loop.stopped) loop.stop.line = line_of_end;
    loop.stopped = true;
    loop.stop.cause = StopCause::ctrl_z;
    loop.stop.text = rest.ctrl_z_text;
  }
  if (!loop.stopped) {
    report_end();
    return;
  }
  // A scan that met the end of the input behind the last LF stands on the last line.
  RecordStop& stop = loop.stop;
  stop.line = std::clamp<std::int64_t>(stop.line, 1, std::max<std::int64_t>(rest.lines, 1));
  if (loop.record_line != 0 && std::min(loop.last_line, rest.lines) > loop.record_line) {
    report_record_ran_over(diagnostics, loop.record_line, std::min(loop.last_line, rest.lines), settings.column_count);
  }
  report_record_findings(diagnostics, loop.findings, settings.method);
  report_ran_over_total(diagnostics);
  stop.records_converted = loop.records;
  stop.column_count = settings.column_count;
  // A row written in part used its stop line; otherwise that line is not converted.
  stop.lines_not_converted = std::max<std::int64_t>(0, rest.lines - stop.line + (stop.last_row_values < 0 ? 1 : 0));
  report_records_stopped(diagnostics, stop);
}

// The run's own loop: every record that ran over its line end is told as it is met.
LoopStop convert_own_records(RunState& state, const RunSettings& settings, RecordLoopState& loop,
                             std::uint64_t pause_at) {
  const RecordStreams streams{state.input, state.output, *state.progress, state.areas, nullptr, state.account};
  for (;;) {
    const LoopStop end = convert_records_until(streams, settings, loop, pause_at);
    if (end != LoopStop::record_ran_over) return end;
    report_record_ran_over(state.diagnostics, loop.ran_over_from, loop.ran_over_to, settings.column_count);
    skip_line(state.input);
  }
}

}  // namespace

LoopStop convert_records_until(const RecordStreams& streams, const RunSettings& settings, RecordLoopState& loop,
                               std::uint64_t pause_at) {
  TextInput& in = streams.input;
  TextOutput& out = streams.output;
  const VectorKernels* const kernels = active_kernels().vector;
  for (;;) {
    if (output_error(out) != 0) return LoopStop::output_failed;
    if (input_bytes_read(in) >= pause_at) return LoopStop::paused;
    if (!item_close_ahead(in)) skip_white_space(in);
    const std::int64_t record_line = consumed_line_ends(in) + 1;
    std::int32_t fields[kDateFieldCount];
    ScanEnd failed{};
    const int dates = scan_ints(in, fields, kDateFieldCount, &failed, &loop.date_going_on, kShownTextBytes);
    if (dates != kDateFieldCount) {
      loop.date_going_on.clear();
      if (dates < 0) return LoopStop::input_ended;
      note_date_stop(in, loop, failed);
      return LoopStop::scan_failed;
    }
    const RecordDate date = {fields[0], fields[1], fields[2], fields[3]};
    if (streams.account != nullptr) note_record(*streams.account, fields, record_line);
    const std::uint64_t console_before = output_position(streams.console);
    show_progress(streams.console, date, settings.timestep_hours);
    if (streams.marks != nullptr && output_position(streams.console) != console_before) {
      streams.marks->push_back(
          {static_cast<std::size_t>(output_position(out)), static_cast<std::size_t>(output_position(streams.console))});
    }
    write_date(out, date);

    const double last_value = convert_values(streams, settings, kernels, loop, record_line, fields[3]);
    write_text(out, "\n");
    ++loop.records;
    const std::int64_t last_line = consumed_line_ends(in) + 1;
    loop.last_record_line = last_line;
    if (!loop.date_going_on.empty() || !loop.pending.empty() || (loop.failed_values.count == 0 && text_goes_on(in)))
        [[unlikely]] {
      note_record_going_on(in, loop, fields, settings, last_value);
    }
    if (loop.failed_values.count > 0) {
      // A value failed. Whether the record ran over into a line that exists is
      // known once the rest is counted.
      note_value_stop(loop);
      loop.stop.last_row_values = settings.column_count - loop.failed_values.count;
      loop.record_line = record_line;
      loop.last_line = last_line;
      skip_line(in);
      return LoopStop::scan_failed;
    }
    if (last_line != record_line) {
      loop.ran_over_from = record_line;
      loop.ran_over_to = last_line;
      return LoopStop::record_ran_over;
    }
    skip_line(in);
  }
}

void convert_records(RunState& state, const RunSettings& settings) {
  RecordLoopState loop;
  if (convert_own_records(state, settings, loop, parallel_start(state.input, settings)) == LoopStop::paused) {
    convert_records_in_parallel(state, settings, loop);
    convert_own_records(state, settings, loop, kNoPause);
  }
  report_loop_end(state, settings, loop);
}

}  // namespace floveran
