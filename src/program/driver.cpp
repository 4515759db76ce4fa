// The run, in its fixed order: banner; settings; input opened, then output;
// column detection; areas; rewind; header pass; record loop; files closed;
// "fertig..". The phases and the streams report failures as values; this is the
// one place that turns them into a message, its reason on standard error, and an
// exit status.
#include "program/driver.h"

#include <string>
#include <string_view>
#include <vector>

#include "numbers/number_format.h"
#include "numbers/scan.h"
#include "platform/platform.h"
#include "program/command_line.h"
#include "program/console.h"
#include "program/exit_status.h"
#include "program/settings.h"
#include "table/columns.h"
#include "table/header.h"
#include "table/layout.h"
#include "table/records.h"
#include "table/run_state.h"

namespace floveran {
namespace {

// Ends a failed run: its message, and the output closed without the bytes it
// still held.
int fail(RunState& state, const std::string& message, int status) {
  print(state.console, message);
  abandon_output(state.output);
  close_input(state.input);
  return status;
}

// The same, with the reason behind the message on standard error.
int fail(RunState& state, const std::string& message, int status, FileFailure failure, std::string_view name,
         std::string_view reason) {
  print(state.console, message);
  report_file_failure(state.diagnostics, failure, name, reason);
  return fail(state, "", status);
}

int fail_to_read(RunState& state, const RunSettings& settings) {
  return fail(state, "error reading file " + settings.input_name + "\n", kStatusInputFailed, FileFailure::read_input,
              settings.input_name, input_failure_reason(state.input));
}

int fail_to_write(RunState& state, const RunSettings& settings) {
  return fail(state, "error writing file " + settings.output_name + "\n", kStatusOutputFailed,
              FileFailure::write_output, settings.output_name, platform::error_text(output_error(state.output)));
}

// Opens the output, refusing before anything is created or cut a file that is
// the input itself under any name (a link, a hard link, the same path), and says
// so when an existing file is written in place. From then on an interrupt says
// what it leaves of the output. Returns why it could not be opened, or nothing.
std::string open_output_table(RunState& state, const RunSettings& settings) {
  if (const platform::SystemError error = open_output(state.output, settings.output_name)) {
    return platform::error_text(error);
  }
  std::string reason;
  if (output_identity(state.output) == input_identity(state.input)) {
    reason = kOutputIsInput;
  } else if (const platform::SystemError error = start_output(state.output)) {
    reason = platform::error_text(error);
  }
  if (!reason.empty()) {
    abandon_output(state.output);
    return reason;
  }
  if (output_in_place(state.output)) {
    report_written_in_place(state.diagnostics, settings.output_name, output_names(state.output),
                            platform::error_text(output_not_replaced(state.output)));
  }
  platform::set_interrupt_note(interrupted_note(state.output));
  return reason;
}

// Whether the output is written to the file of the console or of standard error
// (as /dev/stdout is): their bytes then mix in the order in which one thread's
// buffers go out. With the table on standard output, the console is on standard
// error.
bool output_shares_a_stream(const RunState& state, bool table_on_standard_output) {
  const platform::FileIdentity output = output_identity(state.output);
  if (output_replaces(state.output) || output == platform::FileIdentity{}) return false;
  return (!table_on_standard_output && output == platform::file_identity(platform::standard_output())) ||
         output == platform::file_identity(platform::standard_error());
}

// The account of --check, after the column line, in place of the progress.
std::string check_account(const RunState& state, const RunSettings& settings, const RecordAccount& account) {
  const auto date_text = [](const std::int32_t* date) {
    return std::to_string(date[0]) + " " + std::to_string(date[1]) + " " + std::to_string(date[2]) + " " +
           std::to_string(date[3]);
  };
  std::string text = "\ncheck of " + settings.input_name + "\n";
  text += "  head rows: " + std::to_string(settings.head_rows) + "\n";
  text += "  gauges: " + std::to_string(settings.column_count) + "\n";
  for (std::int32_t c = 1; c <= settings.column_count; ++c) {
    char area[kFormatCapacity];
    const auto index = static_cast<std::size_t>(c);
    text += "    column " + std::to_string(c) + ": area " +
            std::string(area, format_fixed(state.areas[index], kAreaDecimals, area)) + " km2, " +
            std::to_string(account.missing[index]) + " missing\n";
  }
  if (account.records > 0) {
    text += "  first record: line " + std::to_string(account.first_line) + ", " + date_text(account.first_date) + "\n";
    text += "  last record: line " + std::to_string(account.last_line) + ", " + date_text(account.last_date) + "\n";
  }
  text += "  records: " + std::to_string(account.records) + "\n";
  return text;
}

}  // namespace

int run_conversion(int argument_count, const char* const* arguments) {
  RunState state;
  const CommandLine line = read_command_line(argument_count, arguments);
  const bool table_on_standard_output = line.refusal.empty() && !line.help && !line.version && !line.settings.check &&
                                        line.positionals.size() >= 2 && line.positionals[1] == kStandardStreamName;
  open_console(state.console, table_on_standard_output);
  open_diagnostics(state.diagnostics, state.console);
  if (line.version && !line.help && line.refusal.empty()) {
    print(state.console, kVersion);
    return kStatusDone;
  }
  print(state.console, kBanner);
  if (line.help || (argument_count == 1 && line.positionals.size() == 1 && line.positionals[0] == "-h")) {
    print(state.console, kHelp);
    return kStatusDone;
  }
  if (!line.refusal.empty()) {
    report_refusal(state.diagnostics, line.refusal + "; see floveran --help");
    return kStatusUsage;
  }
  if (line.positionals.empty()) {
    print(state.console, kUsage);
    return kStatusUsage;
  }
  std::vector<const char*> positionals;
  for (const std::string_view text : line.positionals) positionals.push_back(text.data());
  const int positional_count = static_cast<int>(positionals.size());

  RunSettings settings = line.settings;
  state.diagnostics.table = shown_name(settings.input_name);
  if (settings.head_rows_given && settings.head_rows == 0) print(state.console, kZeroHeadRows);
  report_argument_readings(state.diagnostics, positional_count, positionals.data(), settings);
  if (const std::string ignored = read_thread_settings(settings); !ignored.empty()) {
    report_threads_ignored(state.diagnostics, ignored);
  }

  if (const platform::SystemError error = open_input(state.input, settings.input_name)) {
    return fail(state, "error opening file " + settings.input_name + "\n", kStatusInputFailed, FileFailure::open_input,
                settings.input_name, platform::error_text(error));
  }
  flush_before_reads(state.input, &state.console);
  RecordAccount account;
  if (settings.check) {
    // Read as a conversion reads, on one thread, with every byte it would write
    // dropped, the progress too; the account is told at the end.
    open_discarding_output(state.output);
    open_discarding_output(state.dropped_progress);
    state.progress = &state.dropped_progress;
    state.account = &account;
    settings.threads = 1;
  } else if (positional_count == 1) {
    // An input name alone names no output: nothing is created.
    return fail(state, std::string(kUsage), kStatusUsage);
  } else if (table_on_standard_output) {
    if (const platform::SystemError error = open_standard_output_table(state.output); error != 0) {
      return fail(state, "error opening file -\n", kStatusOutputFailed, FileFailure::open_output, "-",
                  platform::error_text(error));
    }
    if (const platform::SystemError error = start_output(state.output); error != 0) {
      return fail(state, "error opening file -\n", kStatusOutputFailed, FileFailure::open_output, "-",
                  platform::error_text(error));
    }
    platform::set_interrupt_note(interrupted_note(state.output));
  } else if (const std::string reason = open_output_table(state, settings); !reason.empty()) {
    return fail(state, "error opening file " + settings.output_name + "\n", kStatusOutputFailed,
                FileFailure::open_output, settings.output_name, reason);
  }
  if (output_shares_a_stream(state, table_on_standard_output)) settings.threads = 1;

  ColumnCount columns = count_columns(state.input, settings);
  if (input_error(state.input) != 0) return fail_to_read(state, settings);
  if (!columns.area_line_read) {
    return fail(state, std::string(kAreaLineMissing), kStatusInputFailed, FileFailure::read_input, settings.input_name,
                columns.utf16          ? kUtf16Table
                : columns.line_2_found ? kLine2HoldsNoFields
                                       : kNoLine2);
  }
  settings.column_count = columns.count;
  // The token can be as long as line 2: written as it is, not copied into the message.
  write_text(state.console, std::to_string(columns.count) + " columns ");
  write_text(state.console, columns.token);
  print(state.console, "\n");
  if (columns.fields_left_out > 0) {
    report_columns_left_out(state.diagnostics, columns.count, columns.token, columns.fields_left_out);
  }
  if (columns.other_separator != 0) report_area_line_separator(state.diagnostics, columns.other_separator);
  if (positional_count > 4 && !settings.column_count_given) {
    // Argument 4 is a placeholder here: a count in it is not what was used.
    const std::string_view given = positionals[3];
    const std::int32_t value = floveran::atoi(given);
    if (value != 0 && value != columns.count) report_columns_not_used(state.diagnostics, given, columns.count);
  }
  columns.token = {};
  columns.line_2 = HeldText{};  // line 2 is read again from the input

  if (!allocate_areas(state, settings.column_count)) {
    print(state.console, "not enough memory for " + std::to_string(settings.column_count) + " columns\n");
    report_columns_too_many(state.diagnostics, settings.column_count);
    return fail(state, "", kStatusInputFailed);
  }
  if (settings.check) account.missing.assign(state.areas.size(), 0);
  rewind_input(state.input);
  copy_header_block(state, settings);
  convert_records(state, settings);
  if (input_error(state.input) != 0) return fail_to_read(state, settings);
  if (output_error(state.output) != 0) return fail_to_write(state, settings);

  const bool failed_strictly = settings.strict && state.diagnostics.findings > 0;
  if (settings.check) {
    close_input(state.input);
    abandon_output(state.output);
    print(state.console, check_account(state, settings, account));
    return failed_strictly ? kStatusStrictFailed : kStatusDone;
  }
  if (failed_strictly && output_replaces(state.output)) {
    // The old output, if any, stays as it was.
    report_strict_failure(state.diagnostics, settings.output_name, false);
    return fail(state, "table not written to " + settings.output_name + "\n", kStatusStrictFailed);
  }
  std::vector<double>().swap(state.areas);
  close_input(state.input);
  const platform::SystemError closed = close_output(state.output);
  if (output_move_retries(state.output) > 0) {
    report_output_held(state.diagnostics, settings.output_name, output_move_retries(state.output),
                       output_move_waited_ms(state.output), closed == 0);
  }
  if (closed != 0) return fail_to_write(state, settings);
  // The table is complete under its name: the run has succeeded, and an
  // interrupt can no longer make it fail.
  platform::hold_interrupts_to_the_end();
  if (failed_strictly) {
    report_strict_failure(state.diagnostics, settings.output_name, true);
    print(state.console, "table written to " + settings.output_name + " is not valid\n");
    return kStatusStrictFailed;
  }
  print(state.console, kDone);
  return kStatusDone;
}

}  // namespace floveran
