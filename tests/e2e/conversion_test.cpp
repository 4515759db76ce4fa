// Whole tables end to end: the header block, both conversion directions, missing
// values, malformed records, the progress display and the line ends, with the
// exact bytes of the output table and the console.
#include <gtest/gtest.h>

#include "e2e/run_tool.h"

namespace floveran::testing {
namespace {

const std::string kHeader =
    "T\n"
    "YY\tMM\tDD\tHH\t100.0\t50.0\n"
    "h3\n"
    "h4\n"
    "h5\n";

// What kHeader becomes in the output. The title is replaced by one naming the input file and the
// 1.00 h time step, with the old title behind "original:". The areas are written with three
// decimals, and the other head rows are copied as they are.
const std::string kOutputHeader =
    "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
    "YY\tMM\tDD\tHH\t100.000\t50.000\n"
    "h3\n"
    "h4\n"
    "h5\n";

// One table is converted with the defaults and then back again; the values must return, and the
// second title must nest the first one's title.
TEST(WorkedExample, ConvertsThereAndBackAgain) {
  TempDir dir;
  // Gauge 1 holds 10 and 12.5 m3/s; gauge 2 holds a missing value, -9999, and then 3.2. The
  // missing value must pass unchanged through both directions.
  write_file(dir.file("in.txt"), kHeader +
                                     "2000\t1\t1\t1\t10.0\t-9999\n"
                                     "2000\t1\t1\t2\t12.5\t3.2\n");
  // Method 1 is the default and turns discharge into mm per time step: 10 * 3.6 / 100 * 1 = 0.36,
  // 12.5 * 3.6 / 100 = 0.45 and 3.2 * 3.6 / 50 = 0.2304, each printed without trailing zeros.
  ToolRun run = run_tool(dir, {"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  // After the banner come the counted columns and a blank line, then the month line with one dot
  // for the hour-1 record, then the closing line. The hour-2 record adds no mark, and every
  // console line ends in CR LF.
  EXPECT_EQ(run.console, crlf(kBanner + "2 columns \n\nmonth 1/2000 .fertig..\n"));
  EXPECT_EQ(read_file(dir.file("out.txt")), crlf(kOutputHeader + "2000\t1\t1\t1\t0.36\t-9999\n"
                                                                 "2000\t1\t1\t2\t0.45\t0.2304\n"));

  // Back with method 2: head rows 5, an argument 4 that is not used when more arguments follow,
  // time step 1 h, method 2. 100 / 3.6 * 0.36 = 10 and 50 / 3.6 * 0.2304 = 3.2, so 10.0 comes back
  // as 10 and -9999 stays missing.
  run = run_tool(dir, {"out.txt", "back.txt", "5", "0", "1", "2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, crlf(kBanner + "2 columns \n\nmonth 1/2000 .fertig..\n"));
  // The new title names out.txt and keeps the whole earlier title, prefix included, behind its own
  // "original:".
  EXPECT_EQ(read_file(dir.file("back.txt")), crlf("specific_runoff_from_out.txt,_output_timestep:_1.00_h,_original:"
                                                  "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
                                                  "YY\tMM\tDD\tHH\t100.000\t50.000\n"
                                                  "h3\nh4\nh5\n"
                                                  "2000\t1\t1\t1\t10\t-9999\n"
                                                  "2000\t1\t1\t2\t12.5\t3.2\n"));
}

// A table with LF ends and the same table with CR LF ends must give the same output and console,
// and neither may give a diagnostic, so a CR before the line end is taken neither as text nor as a
// fault.
TEST(LineEnds, CrLfAndLfInputGiveTheSameOutput) {
  const std::string lf = kHeader + "2000\t1\t1\t1\t10.0\t-9999\n2000\t1\t1\t2\t12.5\t3.2\n";
  const Conversion from_lf = convert(lf);
  const Conversion from_crlf = convert(crlf(lf));
  EXPECT_EQ(from_crlf.output, from_lf.output);
  EXPECT_EQ(from_crlf.console, from_lf.console);
  EXPECT_EQ(from_crlf.errors, "");
  EXPECT_EQ(from_lf.errors, "");
}

// Only values below -9990 count as missing, in both methods. -9999.5 and -9990.5 come out as
// -9999, while -9990 itself is converted: -9990 * 3.6 / 100 = -359.64 with method 1, and -9990 *
// 100 / 3.6 = -277500 with method 2.
TEST(MissingValues, BelowTheThresholdInBothMethods) {
  const std::string table =
      "T\nYY\tMM\tDD\tHH\t100\t100\t100\t100\n\n\n\n"
      "2000\t1\t2\t3\t-9999.5\t-9990.5\t-9990\t-9999\n";
  Conversion c = convert(table);
  EXPECT_EQ(c.status, 0);
  // Only the record row is searched for, in its CR LF form; the header part of the output is left
  // to the other tests.
  EXPECT_NE(c.output.find("2000\t1\t2\t3\t-9999\t-9999\t-359.64\t-9999\r\n"), std::string::npos) << c.output;
  // 5 head rows, 0 for argument 4, time step 1 h and method 2, the form that converts back.
  c = convert(table, {"5", "0", "1", "2"});
  EXPECT_NE(c.output.find("2000\t1\t2\t3\t-9999\t-9999\t-277500\t-9999\r\n"), std::string::npos) << c.output;
}

// The console stays quiet; standard error tells where the loop stopped.
TEST(MalformedRecords, EndTheLoopQuietlyWithStatus0) {
  // Three gauges of 100 km2, so 10, 20 and 30 become 0.36, 0.72 and 1.08; the area row below is
  // what the output holds for this header, with its three empty head rows.
  const std::string header = "T\nYY\tMM\tDD\tHH\t100\t100\t100\n\n\n\n";
  const std::string area_row = "YY\tMM\tDD\tHH\t100.000\t100.000\t100.000\n\n\n\n";
  const std::string title = "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n";
  // Each case gives the records behind the header, the rows expected behind the title and area
  // row, the console text between the column count and the closing line, and the exact standard
  // error. Only a day-1 record at hour 1 prints the month line and a dot, so the cases beginning
  // at hour 2 leave that text empty.
  const struct {
    const char* name;
    std::string records;
    std::string rows;
    std::string console;
    std::string errors;
  } cases[] = {
      {"word_in_second_column", "2000 1 1 1 10 word 30\n2000 1 1 2 10 20 30\n", "2000\t1\t1\t1\t0.36\n",
       "\nmonth 1/2000 .",
       "floveran: in.txt:6: stopped at \"word 30\", which is not a number; 1 record converted (the last with "
       "1 of 3 values), 1 line not converted\n"},
      {"lone_minus_in_second_column", "2000 1 1 1 10 - 30\n2000 1 1 2 10 20 30\n", "2000\t1\t1\t1\t0.36\t1.08\n",
       "\nmonth 1/2000 .",
       "floveran: in.txt:6: stopped at \"- 30\", which is not a number; 1 record converted (the last with "
       "2 of 3 values), 1 line not converted\n"},
      {"date_not_an_integer", "2000 1 1 1 10 20 30\n2000 x 1 2 10 20 30\n", "2000\t1\t1\t1\t0.36\t0.72\t1.08\n",
       "\nmonth 1/2000 .",
       "floveran: in.txt:7: stopped at \"x 1 2 10 20 30\", which is not a date of four whole numbers; "
       "1 record converted, 1 line not converted\n"},
      {"end_of_input_inside_a_record", "2000 1 1 2 10 20", "2000\t1\t1\t2\t0.36\t0.72\n", "",
       "floveran: in.txt:6: stopped at the end of the input, inside a record; 1 record converted (the last "
       "with 2 of 3 values), 0 lines not converted\n"},
      {"last_record_without_newline", "2000 1 1 2 10 20 30", "2000\t1\t1\t2\t0.36\t0.72\t1.08\n", "", ""},
      {"values_run_over_the_line_end", "2000 1 1 2 10\n20 30 99\n2000 1 1 3 1 2 3\n",
       "2000\t1\t1\t2\t0.36\t0.72\t1.08\n2000\t1\t1\t3\t0.036\t0.072\t0.108\n", "",
       "floveran: in.txt:6: fewer values than columns (3); the record was read on into line 7\n"
       "floveran: in.txt: 2 records converted, the last ending on line 8; 0 lines not converted\n"},
      {"trailing_columns_are_dropped", "2000 1 1 2 10 20 30 40 50\n", "2000\t1\t1\t2\t0.36\t0.72\t1.08\n", "", ""},
  };
  // A record that stops keeps the values read before the fault. A word in column 2 leaves one
  // value. A lone minus in column 2 is consumed, so 20 is skipped and 30 lands in column 2 as
  // 1.08. A date that fails writes nothing of its line. A record cut by the end of the input still
  // writes what it holds. Values running over a line end take 20 and 30 from the next line, and
  // the 99 behind them is dropped. Columns beyond the count are dropped without a word.
  for (const auto& c : cases) {
    const Conversion result = convert(header + c.records);
    // Status stays 0 however the loop ends; the fault is told on standard error only.
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.output, crlf(title + area_row + c.rows)) << c.name;
    EXPECT_EQ(result.console, crlf("3 columns \n" + c.console + "fertig..\n")) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
  }
}

// A record of 130 columns, read in batches: a failing value at either side of a
// batch boundary leaves the same partial row, and the same report of how many
// values it holds, as anywhere else. A word stops every later scan of the record;
// a lone "-" is consumed, so each later column reads the value one place further
// on, and only the last value of the line goes unwritten.
TEST(MalformedRecords, FailuresOnEitherSideOfABatchOfValues) {
  // 130 gauges of 100 km2 each, so every value 10 converts to 0.36.
  constexpr int kColumns = 130;
  std::string area_line = "YY\tMM\tDD\tHH";
  std::string area_row = "YY\tMM\tDD\tHH";
  for (int c = 0; c < kColumns; ++c) {
    area_line += "\t100";
    area_row += "\t100.000";
  }
  const std::string head = "T\n" + area_line + "\n\n\n\n";
  const std::string title = "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n";
  // The faulty column is the first, the last, and those on either side of 64 and of 128, so a
  // fault falls at the start, at the end and next to each inner boundary the test aims at.
  for (int bad : {1, 63, 64, 65, 66, 128, 129, 130}) {
    for (const std::string token : {"word", "-"}) {
      std::string record = "2000 1 1 2";
      for (int c = 1; c <= kColumns; ++c) record += c == bad ? " " + token : " 10";
      // A word leaves the bad - 1 values before it. A lone minus is consumed and the later values
      // shift one place left, so 129 values are written wherever it stands. For bad 65 that is 64
      // values with a word and 129 with a minus.
      const int written = token == "word" ? bad - 1 : kColumns - 1;
      std::string row = "2000\t1\t1\t2";
      for (int c = 0; c < written; ++c) row += "\t0.36";
      std::string found = token;
      // found is the text from the faulty token to the line end. The report quotes at most its
      // first 40 bytes, so the word at column 1 is cut while the minus at column 130 shows whole.
      for (int c = bad + 1; c <= kColumns; ++c) found += " 10";
      const std::string errors = "floveran: in.txt:6: stopped at \"" + found.substr(0, 40) +
                                 "\", which is not a number; 1 record converted (the last with " +
                                 std::to_string(written) + " of 130 values), 0 lines not converted\n";
      const Conversion result = convert(head + record + "\n");
      EXPECT_EQ(result.status, 0) << token << " at " << bad;
      // The output holds the title, the area row, the three empty head rows and the partial row.
      // Standard error holds the stop line alone, which carries the record count itself.
      EXPECT_EQ(result.output, crlf(title + area_row + "\n\n\n\n" + row + "\n")) << token << " at " << bad;
      EXPECT_EQ(result.errors, errors);
    }
  }
}

// A dot is printed for each record whose hour equals the time step, and the month line, after a
// newline, only with such a record on day 1. That is hour 1 at the default step and hour 24 at
// step 24. At step 0.5 no mark appears, since neither record's hour equals it.
TEST(Progress, MonthLineAndOneDotPerDay) {
  const struct {
    const char* name;
    std::string records;
    std::vector<std::string> arguments;
    std::string console;
  } cases[] = {
      {"hours_1_to_24",
       "2001 3 1 1 1\n2001 3 1 2 1\n2001 3 1 24 1\n2001 3 2 1 1\n2001 3 2 24 1\n2001 4 1 1 1\n",
       {},
       "\nmonth 3/2001 ..\nmonth 4/2001 ."},
      {"hours_0_to_23_dot_at_hour_1",
       "2001 3 1 0 1\n2001 3 1 1 1\n2001 3 1 2 1\n2001 3 2 0 1\n2001 3 2 1 1\n",
       {},
       "\nmonth 3/2001 .."},
      {"daily_records_with_a_time_step_of_24",
       "2001 1 30 24 1\n2001 1 31 24 1\n2001 2 1 24 1\n2001 2 2 24 1\n",
       {"5", "0", "24"},
       "..\nmonth 2/2001 .."},
      {"hour_not_equal_to_the_time_step", "2001 1 1 1 1\n2001 1 1 2 1\n", {"5", "0", "0.5"}, ""},
  };
  for (const auto& c : cases) {
    // One gauge of 100 km2 and three empty head rows, with the case's records behind them.
    const Conversion result = convert("T\nYY\tMM\tDD\tHH\t100\n\n\n\n" + c.records, c.arguments);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.console, crlf("1 columns \n" + c.console + "fertig..\n")) << c.name;
  }
}

// The marks reach the console while the conversion runs: fed through a pipe that
// stays open, the tool must show the month line and the dots of the records it has
// read before it sees the end of its input.
TEST(Progress, MarksAppearWhileTheInputIsStillComing) {
  // start_streaming_run with kStandardOutput collects the console in run.seen as the tool writes
  // it.
  TempDir dir;
  StreamingRun run = start_streaming_run(dir, kStandardOutput);
  // Records for 1 and 2 March at hour 1, each giving a dot, while the pipe stays open.
  ASSERT_TRUE(feed(run, "T\nYY\tMM\tDD\tHH\t100\n\n\n\n2001 3 1 1 1\n2001 3 2 1 1\n"));
  // The marks of the two records while the pipe is open.
  const std::string marks = crlf("\nmonth 3/2001 ..");
  // read_until reads on until the predicate holds; the check after it fails the test if the marks
  // were not among what came.
  read_until(run, [&](const std::string& console) { return console.find(marks) != std::string::npos; });
  EXPECT_NE(run.seen.find(marks), std::string::npos) << "console so far: " << run.seen;
  // A third day adds a third dot once fed. finish ends the input and returns the exit status,
  // after which run.seen holds the whole console.
  EXPECT_TRUE(feed(run, "2001 3 3 1 1\n"));
  EXPECT_EQ(finish(run), 0);
  EXPECT_EQ(run.seen, crlf(kBanner + "1 columns \n\nmonth 3/2001 ...fertig..\n"));
}

// The time step, argument 5, is printed in the title with two decimals and multiplies each value:
// 10 * 3.6 / 100 * 24 = 8.64.
TEST(TimeStep, EntersTheTitleAndTheConversion) {
  const Conversion c = convert("T\nYY\tMM\tDD\tHH\t100\n\n\n\n2001 1 1 24 10\n", {"5", "0", "24"});
  EXPECT_EQ(c.output, crlf("specific_runoff_from_in.txt,_output_timestep:_24.00_h,_original:T\n"
                           "YY\tMM\tDD\tHH\t100.000\n\n\n\n"
                           "2001\t1\t1\t24\t8.64\n"));
}

// Head-row counts, explicit column counts and odd header lines; each case is run with its
// arguments and compared on status, output, console and standard error.
TEST(HeaderBlock, HeadRowsAndAreaLines) {
  const std::string records = "2000\t1\t1\t2\t12.5\t3.2\n";
  const struct {
    const char* name;
    std::string table;
    std::vector<std::string> arguments;
    std::string output;
    std::string console;
    // Empty by default, so the cases without diagnostics leave it out.
    std::string errors = "";
  } cases[] = {
      {"head_rows_1_writes_only_the_title",
       kHeader + records,
       {"1"},
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n",
       "2 columns \n",
       "floveran: in.txt: area 0 for 2 columns: 1 to 2 (line 2 is not read with fewer than 2 head rows); their "
       "values become 1.#INF, -1.#INF or -1.#IND\n"
       "floveran: in.txt:2: stopped at \"YY\\tMM\\tDD\\tHH\\t100.0\\t50.0\", which is not a date of four "
       "whole numbers; 0 records converted, 5 lines not converted\n"},
      {"head_rows_2",
       kHeader + records,
       {"2"},
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\n",
       "2 columns \n",
       "floveran: in.txt:3: stopped at \"h3\", which is not a date of four whole numbers; 0 records "
       "converted, 4 lines not converted\n"},
      {"negative_head_rows_write_nothing",
       kHeader + records,
       {"-3"},
       "",
       "2 columns \n",
       "floveran: in.txt: area 0 for 2 columns: 1 to 2 (line 2 is not read with fewer than 2 head rows); their "
       "values become 1.#INF, -1.#INF or -1.#IND\n"
       "floveran: in.txt:1: stopped at \"T\", which is not a date of four whole numbers; 0 records "
       "converted, 6 lines not converted\n"},
      {"more_head_rows_than_lines", kHeader, {"2000000000"}, kOutputHeader, "2 columns \n"},
      {"areas_written_with_three_decimals_used_in_full",
       "T\nYY\tMM\tDD\tHH\t123.4567\t0.0005\n\n\n\n2000 1 1 2 5 1\n",
       {"5", "2"},
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t123.457\t0.001\n\n\n\n2000\t1\t1\t2\t0.1458001\t7200\n",
       "2 columns 123.4567\t0.0005\n\n"},
      {"more_areas_than_columns",
       kHeader + records,
       {"5", "1"},
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\nh3\nh4\nh5\n2000\t1\t1\t2\t0.45\n",
       "1 columns 100.0\t50.0\n\n"},
      // The missing area is scanned from the next line and fails there; the rest of
      // that line is dropped, so the header block ends one line further down.
      {"fewer_areas_than_columns",
       kHeader + "2000\t1\t1\t1\t10.0\t-9999\t1\n2000\t1\t1\t2\t12.5\t3.2\t2\n",
       {"5", "3"},
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t0.000\nh4\nh5\n2000\t1\t1\t1\t10.0\t-9999\t1\n"
       "2000\t1\t1\t2\t0.45\t0.2304\t1.#INF\n",
       "3 columns 100.0\t50.0\n\n",
       "floveran: in.txt:6: \"2000\\t1\\t1\\t1\\t10.0\\t-9999\\t1\" reads as a record, but is copied unconverted as a "
       "header line, one of the 5 head rows (argument 3); is that number right?\n"
       "floveran: in.txt:2: area 0 for 1 column: 3 (not a number, or 0, on line 2); its values become 1.#INF, "
       "-1.#INF or -1.#IND\n"},
      {"column_count_0",
       kHeader + records,
       {"5", "0"},
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\nh3\nh4\nh5\n2000\t1\t1\t2\n",
       "0 columns 100.0\t50.0\n\n"},
      {"space_separated_records",
       kHeader + "2000 1 1 2   12.5 3.2\n",
       {},
       kOutputHeader + "2000\t1\t1\t2\t0.45\t0.2304\n",
       "2 columns \n"},
      {"header_lines_copied_byte_for_byte",
       std::string("T \t x\nYY\tMM\tDD\tHH\t100.0\t50.0\n\xe4\xf6 \x01\r\n\n  h5  \t\n") + records,
       {},
       std::string("specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T \t x\n"
                   "YY\tMM\tDD\tHH\t100.000\t50.000\n\xe4\xf6 \x01\n\n  h5  \t\n") +
           "2000\t1\t1\t2\t0.45\t0.2304\n",
       "2 columns \n"},
  };
  // Areas written with three decimals are used in full: 5 * 3.6 / 123.4567 = 0.1458001 and 1 * 3.6
  // / 0.0005 = 7200, though the row shows 123.457 and 0.001. An explicit count echoes the rest of
  // the area line on the console, then a blank line. Count 1 keeps only the first area, so 12.5 *
  // 3.6 / 100 = 0.45, and count 0 leaves each record with its date only.
  for (const auto& c : cases) {
    const Conversion result = convert(c.table, c.arguments);
    EXPECT_EQ(result.status, 0) << c.name;
    // Header lines keep their bytes, blanks and control bytes included; a header line that ended
    // in CR LF comes out with a single CR LF, not with two CRs.
    EXPECT_EQ(result.output, crlf(c.output)) << c.name;
    EXPECT_EQ(result.console, crlf(c.console + "fertig..\n")) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
  }
}

// A zero area divides by zero. With method 1 and three areas of 0, the value 5 gives 1.#INF, -5
// gives -1.#INF and 0 gives -1.#IND; the negative -5 is also told, once for its column.
TEST(ZeroAreas, GiveInfinitiesNanAndNegativeZero) {
  Conversion c = convert("T\nYY\tMM\tDD\tHH\t0\t0\t0\n\n\n\n2000 1 1 2 5 -5 0\n", {"5", "3"});
  EXPECT_NE(c.output.find("2000\t1\t1\t2\t1.#INF\t-1.#INF\t-1.#IND\r\n"), std::string::npos) << c.output;
  EXPECT_EQ(c.errors,
            "floveran: in.txt:2: area 0 for 3 columns: 1 to 3 (not a number, or 0, on line 2); their values become "
            "1.#INF, -1.#INF or -1.#IND\n"
            "floveran: in.txt:6: column 2: a value below 0, -5, converted as a discharge; 1 such value in this column\n"
            "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
            "floveran: in.txt: 1 record converted, the last ending on line 6; 0 lines not converted\n");
  // A zero area ends the count and is counted: it stands last here.
  c = convert("T\nYY\tMM\tDD\tHH\t100\t0\n\n\n\n2000 1 1 2 5 -5\n2000 1 1 3 5 5\n", {"5", "0", "1", "2"});
  EXPECT_NE(c.output.find("2000\t1\t1\t2\t138.8889\t-0\r\n2000\t1\t1\t3\t138.8889\t0\r\n"), std::string::npos)
      << c.output;
  EXPECT_EQ(c.errors,
            "floveran: in.txt:2: area 0 for 1 column: 2 (not a number, or 0, on line 2); its values become 0 or -0\n"
            "floveran: in.txt:6: column 2: a value below 0, -5, converted as a specific discharge; 1 such value in "
            "this column\n"
            "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
            "floveran: in.txt: 2 records converted, the last ending on line 7; 0 lines not converted\n");
}

TEST(ColumnDetection, ShortOrMissingAreaLineEndsWithStatus2AndNoOutput) {
  const std::string missing = "floveran: cannot read the input \"in.txt\": line 2 is missing\n";
  const std::string short_line =
      "floveran: cannot read the input \"in.txt\": line 2 holds no fields (it has 12 characters or fewer)\n";
  const struct {
    std::string table;
    std::string errors;
  } cases[] = {
      {"", missing},
      {"title only\n", missing},
      {"T\nYY\tMM\tDD\tHH\t", short_line},  // 12 characters, no newline
      {"T\nYY\tMM\tDD\tHH\n", short_line},  // 12 with the newline
      {"T\r\nYY\tMM\tDD\tH\t\r\n", short_line},
  };
  for (const auto& c : cases) {
    const Conversion result = convert(c.table);
    EXPECT_EQ(result.status, 2) << c.table;
    EXPECT_EQ(result.console, crlf("error reading a record\n")) << c.table;
    EXPECT_FALSE(result.output_exists) << c.table;
    EXPECT_EQ(result.errors, c.errors) << c.table;
  }
  // Thirteen characters, the labels with their tab and the newline, are enough.
  const Conversion c = convert("T\nYY\tMM\tDD\tHH\t\n");
  EXPECT_EQ(c.status, 0);
  // With the labels alone no gauge is counted; the header is copied and no record follows.
  EXPECT_EQ(c.console, crlf("0 columns \nfertig..\n"));
  EXPECT_EQ(c.output, crlf("specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
                           "YY\tMM\tDD\tHH\n"));
  EXPECT_EQ(c.errors, "");
}

// Column counts given as argument 4 that cannot be held in memory end with status 2 before any
// output file exists. The console has already echoed the count and the rest of the area line.
TEST(ColumnDetection, ExplicitCountThatCannotBeAllocated) {
  for (const char* count : {"2147483647", "2000000000"}) {
    const Conversion c = convert(kHeader, {"5", count});
    EXPECT_EQ(c.status, 2) << count;
    EXPECT_EQ(c.console,
              crlf(std::string(count) + " columns 100.0\t50.0\n\nnot enough memory for " + count + " columns\n"));
    EXPECT_EQ(c.errors, "floveran: cannot hold the areas of " + std::string(count) +
                            " columns in memory; is argument 4 right?\n");
    EXPECT_FALSE(c.output_exists);
  }
}

// 500 gauges of 36000 km2 give 10 * 3.6 / 36000 = 0.001 each, and a head row of 5000 bytes is
// copied whole, so long lines are read and written in full at these sizes.
TEST(ColumnDetection, WideAreaLineOf500Gauges) {
  std::string area_line = "YY\tMM\tDD\tHH";
  std::string area_row = "YY\tMM\tDD\tHH";
  std::string record = "2000\t1\t1\t2";
  std::string row = "2000\t1\t1\t2";
  for (int i = 0; i < 500; ++i) {
    area_line += "\t36000";
    area_row += "\t36000.000";
    record += "\t10";
    row += "\t0.001";
  }
  std::string long_header(5000, 'h');
  const Conversion c = convert("T\n" + area_line + "\n" + long_header + "\n\n\n" + record + "\n");
  EXPECT_EQ(c.console, crlf("500 columns \nfertig..\n"));
  EXPECT_EQ(c.errors, "");
  EXPECT_EQ(c.output, crlf("specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n" + area_row + "\n" +
                           long_header + "\n\n\n" + row + "\n"));
}

}  // namespace
}  // namespace floveran::testing
