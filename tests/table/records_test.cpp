// What a call of the record loop tells when it returns, on inputs in memory as
// the threads give it their chunks: only the end of the input where a record
// would begin lets a chunk count; a record that ran over, a failed scan and a record
// cut by the end each return as such, with the lines and the rows written.
#include "table/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace floveran {
namespace {

struct LoopCase {
  const char* name;
  std::string input;
  LoopStop end;
  std::int64_t records;
  std::string output;
  std::string console;
  std::int64_t line_ends;  // consumed when the loop returned
};

struct LoopRun {
  LoopStop end;
  RecordLoopState loop;
  std::string output;
  std::string console;
  std::int64_t line_ends;
};

LoopRun run_loop(const std::string& bytes, std::uint64_t pause_at = kNoPause) {
  RunSettings settings;
  settings.column_count = 3;
  const std::vector<double> areas = {0.0, 100.0, 50.0, 25.0};
  TextInput in;
  HeapBytes copy = allocate_bytes(bytes.size() + 1);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  open_memory_input(in, std::move(copy), bytes.size(), 0);
  TextOutput output;
  TextOutput console;
  open_memory_output(output, 64);
  open_memory_output(console, 64);
  LoopRun run;
  run.end = convert_records_until({in, output, console, areas}, settings, run.loop, pause_at);
  run.output = output_bytes(output);
  run.console = output_bytes(console);
  run.line_ends = consumed_line_ends(in);
  return run;
}

TEST(RecordLoop, TellsWhyItReturned) {
  const std::string row = "2024\t1\t1\t1\t0.36\t0.36\t0.36\r\n";
  const LoopCase cases[] = {
      {"nothing", "", LoopStop::input_ended, 0, "", "", 0},
      {"white_space", " \n\t\n", LoopStop::input_ended, 0, "", "", 2},
      {"one_record", "2024 1 1 1 10 5 2.5\n", LoopStop::input_ended, 1, row, "\r\nmonth 1/2024 .", 1},
      {"no_last_line_end", "2024 1 1 1 10 5 2.5", LoopStop::input_ended, 1, row, "\r\nmonth 1/2024 .", 0},
      {"extra_values_and_blank_lines", "\n2024 1 1 1 10 5 2.5 7 8\n\n", LoopStop::input_ended, 1, row,
       "\r\nmonth 1/2024 .", 3},
      {"ran_over", "2024 1 1 1 10 5\n2.5 1 1\n", LoopStop::record_ran_over, 1, row, "\r\nmonth 1/2024 .", 1},
      {"ran_over_to_the_end", "2024 1 1 1 10 5\n", LoopStop::scan_failed, 1, "2024\t1\t1\t1\t0.36\t0.36\r\n",
       "\r\nmonth 1/2024 .", 1},
      {"word", "2024 1 1 1 10 NA 2.5\n2024 1 1 2 1 1 1\n", LoopStop::scan_failed, 1, "2024\t1\t1\t1\t0.36\r\n",
       "\r\nmonth 1/2024 .", 1},
      {"not_a_date", "sum 1 2 3\n", LoopStop::scan_failed, 0, "", "", 0},
      {"date_cut", "2024 1 1\n", LoopStop::scan_failed, 0, "", "", 1},
  };
  for (const LoopCase& c : cases) {
    const LoopRun run = run_loop(c.input);
    EXPECT_EQ(run.end, c.end) << c.name;
    EXPECT_EQ(run.loop.records, c.records) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(run.console, c.console) << c.name;
    EXPECT_EQ(run.line_ends, c.line_ends) << c.name;
  }
}

TEST(RecordLoop, NotesWhereAScanFailedAndWhichRecordRanOver) {
  const LoopRun word = run_loop("2024 1 1 1 10 NA 2.5\n");
  EXPECT_TRUE(word.loop.stopped);
  EXPECT_EQ(word.loop.stop.cause, StopCause::not_a_number);
  EXPECT_EQ(word.loop.stop.text, "NA 2.5");
  EXPECT_EQ(word.loop.stop.line, 1);
  EXPECT_EQ(word.loop.stop.last_row_values, 1);

  const LoopRun ran_over = run_loop("\n2024 1 1 1 10 5\n\n2.5 1 1\n");
  EXPECT_FALSE(ran_over.loop.stopped);
  EXPECT_EQ(ran_over.loop.ran_over_from, 2);
  EXPECT_EQ(ran_over.loop.ran_over_to, 4);
}

// A pause is met in front of a record only.
TEST(RecordLoop, PausesInFrontOfARecord) {
  const LoopRun paused = run_loop("2024 1 1 1 10 5 2.5\n", 0);
  EXPECT_EQ(paused.end, LoopStop::paused);
  EXPECT_EQ(paused.loop.records, 0);
  EXPECT_EQ(paused.output, "");
}

}  // namespace
}  // namespace floveran
