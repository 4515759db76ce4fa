// Standard error end to end: tables as they come from spreadsheets, loggers and
// broken downloads, and arguments as users type them. Each run must give the exact
// diagnostics lines, while the console, the output table and the exit status stay
// what they always were; clean tables, the shipped examples and the benchmark
// tables among them, must give nothing at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e/run_tool.h"

namespace floveran::testing {
namespace {

// Three gauges whose first records all convert to 0.36, 0.72 and 1.08.
const std::string kHeader = "T\nYY\tMM\tDD\tHH\t100\t50\t25\nh3\nh4\nh5\n";
// What kHeader turns into: a title naming in.txt and the 1.00 h step with T behind it, areas with
// three decimals, and the head rows copied.
const std::string kOutputHeader =
    "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
    "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\nh3\nh4\nh5\n";
// kRecord1 to kRecord3 fall at hours 1 to 3 with values in proportion to the areas, so each
// converted row repeats one number: 10 * 3.6 / 100 = 5 * 3.6 / 50 = 2.5 * 3.6 / 25 = 0.36, then
// 0.72 and 1.08.
const std::string kRecord1 = "2024\t1\t1\t1\t10\t5\t2.5\n";
const std::string kRecord2 = "2024\t1\t1\t2\t20\t10\t5\n";
const std::string kRecord3 = "2024\t1\t1\t3\t30\t15\t7.5\n";
const std::string kRow1 = "2024\t1\t1\t1\t0.36\t0.36\t0.36\n";
const std::string kRow2 = "2024\t1\t1\t2\t0.72\t0.72\t0.72\n";
// kRecord1 falls on day 1 at hour 1, so it alone prints the month line and its dot; every case
// that begins with kRecord1 has this console.
const std::string kConsole = "3 columns \n\nmonth 1/2024 .fertig..\n";

// A table case: records appended to kHeader, rows expected behind kOutputHeader, and the exact
// standard error.
struct TableCase {
  const char* name;
  std::string records;  // behind kHeader
  std::string rows;     // behind kOutputHeader
  std::string errors;
};

// The record loop stops, or reads a record on into the next line.
TEST(Diagnostics, RecordsAsSpreadsheetsAndDownloadsLeaveThem) {
  const TableCase cases[] = {
      {"clean", kRecord1 + kRecord2 + kRecord3, kRow1 + kRow2 + "2024\t1\t1\t3\t1.08\t1.08\t1.08\n", ""},
      // The empty cell takes its value from the year of the next line, whose record
      // is lost.
      {"empty_cell", kRecord1 + "2024\t1\t1\t2\t20\t\t5\n" + kRecord3, kRow1 + "2024\t1\t1\t2\t0.72\t0.36\t291.456\n",
       "floveran: in.txt:7: fewer values than columns (3); the record was read on into line 8\n"
       "floveran: in.txt: 2 records converted, the last ending on line 8; 0 lines not converted\n"},
      {"na", kRecord1 + "2024\t1\t1\t2\tNA\t10\t5\n" + kRecord3, kRow1 + "2024\t1\t1\t2\n",
       "floveran: in.txt:7: stopped at \"NA\\t10\\t5\", which is not a number; 2 records converted "
       "(the last with 0 of 3 values), 1 line not converted\n"},
      {"nan", kRecord1 + "2024\t1\t1\t2\t20\tNaN\t5\n" + kRecord3, kRow1 + "2024\t1\t1\t2\t0.72\n",
       "floveran: in.txt:7: stopped at \"NaN\\t5\", which is not a number; 2 records converted "
       "(the last with 1 of 3 values), 1 line not converted\n"},
      {"decimal_comma", kRecord1 + "2024\t1\t1\t2\t20\t10,5\t5\n" + kRecord3, kRow1 + "2024\t1\t1\t2\t0.72\t0.72\n",
       "floveran: in.txt:7: stopped at \",5\\t5\", which is not a number; 2 records converted "
       "(the last with 2 of 3 values), 1 line not converted\n"},
      {"sum_line", kRecord1 + kRecord2 + "sum\t30\t15\t7.5\n", kRow1 + kRow2,
       "floveran: in.txt:8: stopped at \"sum\\t30\\t15\\t7.5\", which is not a date of four whole "
       "numbers; 2 records converted, 1 line not converted\n"},
      // The dashes read as signs: the date is 2024, -1, -1, 2, and the values fail.
      {"date_with_dashes", kRecord1 + "2024-01-01 02:00\t20\t10\t5\n" + kRecord3, kRow1 + "2024\t-1\t-1\t2\n",
       "floveran: in.txt:7: the year \"2024-01-01\" was read as 2024; the text behind the number was read as the "
       "next date field\n"
       "floveran: in.txt:7: the month \"2024-01-01\" was read as -1; the text behind the number was read as the "
       "next date field\n"
       "floveran: in.txt:7: stopped at \":00\\t20\\t10\\t5\", which is not a number; 2 records "
       "converted (the last with 0 of 3 values), 1 line not converted\n"},
      {"cut_inside_the_values", kRecord1 + "2024\t1\t1\t2\t20\t1", kRow1 + "2024\t1\t1\t2\t0.72\t0.072\n",
       "floveran: in.txt:7: stopped at the end of the input, inside a record; 2 records converted "
       "(the last with 2 of 3 values), 0 lines not converted\n"},
      {"cut_behind_a_line_end", kRecord1 + "2024\t1\t1\t2\t20\t10\n", kRow1 + "2024\t1\t1\t2\t0.72\t0.72\n",
       "floveran: in.txt:7: stopped at the end of the input, inside a record; 2 records converted "
       "(the last with 2 of 3 values), 0 lines not converted\n"},
      {"cut_inside_the_date", kRecord1 + "2024\t1", kRow1,
       "floveran: in.txt:7: stopped at the end of the input, inside a record; 1 record converted, "
       "1 line not converted\n"},
      // Read on into the next line, then cut there: both are told.
      {"read_on_then_cut", kRecord1 + "2024\t1\t1\t2\t20\n10", kRow1 + "2024\t1\t1\t2\t0.72\t0.72\n",
       "floveran: in.txt:7: fewer values than columns (3); the record was read on into line 8\n"
       "floveran: in.txt:8: stopped at the end of the input, inside a record; 2 records converted "
       "(the last with 2 of 3 values), 0 lines not converted\n"},
      {"blank_lines_between_records_are_no_fault", kRecord1 + "\n\r\n  \n" + kRecord2, kRow1 + kRow2, ""},
      {"ctrl_z_before_more_records", kRecord1 + "\x1a" + kRecord2 + kRecord3, kRow1,
       "floveran: in.txt:7: stopped at \"\\x1a2024\\t1\\t1\\t2\\t20\\t10\\t5\", a Ctrl-Z byte that ends "
       "the input; 1 record converted, 2 lines not converted\n"},
      {"ctrl_z_inside_a_record", kRecord1 + "2024\t1\t1\t2\t20\x1a\t10\t5\r\n" + kRecord3,
       kRow1 + "2024\t1\t1\t2\t0.72\n",
       "floveran: in.txt:7: stopped at \"\\x1a\\t10\\t5\", a Ctrl-Z byte that ends the input; "
       "2 records converted (the last with 1 of 3 values), 1 line not converted\n"},
      {"ctrl_z_as_the_old_end_of_file_mark", kRecord1 + kRecord2 + "\x1a", kRow1 + kRow2, ""},
      {"ctrl_z_with_line_ends_behind_it", kRecord1 + kRecord2 + "\x1a\r\n\x1a", kRow1 + kRow2, ""},
      // Only the first 40 bytes of what was found are shown.
      {"long_text_found", kRecord1 + "2024\t1\t1\t2\t20\tn/a" + std::string(60, 'x') + "\n",
       kRow1 + "2024\t1\t1\t2\t0.72\n",
       "floveran: in.txt:7: stopped at \"n/a" + std::string(37, 'x') +
           "\", which is not a number; 2 records converted (the last with 1 of 3 values), "
           "0 lines not converted\n"},
  };
  // The dashed date reads 2024, then -01 and -01 as month and day, and 02 as hour; ":00" then
  // fails as the first value. A cut input writes what its record holds and is told, whether it
  // ends inside a value or behind a line end. A cut inside the date writes no row, so only 1
  // record counts.
  for (const TableCase& c : cases) {
    const Conversion result = convert(kHeader + c.records);
    // A Ctrl-Z byte ends the input where it stands. If only line ends and further Ctrl-Z bytes
    // follow it, nothing is told. Blank lines between records, with CR LF or blanks, are skipped
    // silently.
    EXPECT_EQ(result.status, 0) << c.name;
    // Every case keeps the console of kRecord1 alone, since no later record is at hour 1.
    EXPECT_EQ(result.console, crlf(kConsole)) << c.name;
    // In long_text_found only 40 bytes of the found text are quoted: n/a and 37 x.
    EXPECT_EQ(result.output, crlf(kOutputHeader + c.rows)) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
  }
}

// Each pair of lines holds one record with two values for three gauges. The third value is read as
// the next line's year, 2024 * 3.6 / 25 = 291.456, and the rest of that line is dropped, so 24
// lines give 12 rows at hours 1, 3, ... 23.
TEST(Diagnostics, TheFirstTenRecordsReadOnAreListedThenTheTotal) {
  // Two values for three gauges: each record takes the year of the next line.
  std::string records;
  std::string rows;
  std::string errors;
  for (int i = 0; i < 12; ++i) {
    const std::string hour = std::to_string(2 * i + 1);
    records += "2024\t1\t1\t" + hour + "\t10\t5\n2024\t1\t1\t" + std::to_string(2 * i + 2) + "\t10\t5\n";
    rows += "2024\t1\t1\t" + hour + "\t0.36\t0.36\t291.456\n";
    if (i < 10) {
      errors += "floveran: in.txt:" + std::to_string(6 + 2 * i) +
                ": fewer values than columns (3); the record was read on into line " + std::to_string(7 + 2 * i) + "\n";
    }
  }
  errors += "floveran: in.txt: 12 records in all were read on into a later line; the first 10 are listed above\n";
  errors += "floveran: in.txt: 12 records converted, the last ending on line 29; 0 lines not converted\n";
  const Conversion result = convert(kHeader + records);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, crlf(kConsole));
  EXPECT_EQ(result.output, crlf(kOutputHeader + rows));
  EXPECT_EQ(result.errors, errors);
}

// The diagnostics go out as they are found, not at the end of the run: fed through
// a pipe that stays open, the tool must have told of the record read on before it
// sees the end of its input.
TEST(Diagnostics, AppearWhileTheInputIsStillComing) {
  // With kStandardError, run.seen collects the tool's standard error as it comes.
  TempDir dir;
  StreamingRun run = start_streaming_run(dir, kStandardError);
  ASSERT_TRUE(feed(run, kHeader + "2024\t1\t1\t1\t10\t5\n2024\t1\t1\t2\t10\t5\n"));
#ifdef _WIN32
  // Standard input is named by the pipe's own name on Windows and as /dev/stdin elsewhere.
  const std::string name = run.to_tool->name();
#else
  const std::string name = "/dev/stdin";
#endif
  const std::string told =
      "floveran: " + name + ":6: fewer values than columns (3); the record was read on into line 7\n";
  // Waits only until as many bytes as the expected line have come, then compares them exactly, so
  // an extra or different line before it fails the test.
  read_until(run, [&](const std::string& errors) { return errors.size() >= told.size(); });
  EXPECT_EQ(run.seen, told);
  // Closing the input lets the loop end, and the summary line follows the line told earlier.
  EXPECT_EQ(finish(run), 0);
  EXPECT_EQ(run.seen,
            told + "floveran: " + name + ": 1 record converted, the last ending on line 7; 0 lines not converted\n");
}

// A column count that stopped short, and gauges without an area.
TEST(Diagnostics, AreaLinesThatHideOrInventGauges) {
  // 300 gauges; the one in column 50 has 0.8 km2, and ends the count there.
  std::string area_line = "YY\tMM\tDD\tHH";
  // The count ends at column 50, which is kept. The 49 values of 10 give 10 * 3.6 / 36 = 1, and
  // column 50 gives 0.8 * 3.6 / 0.8 = 3.6; the 250 fields behind it are left out of both the area
  // row and the record row.
  std::string record = "2024\t1\t1\t1";
  std::string row = "2024\t1\t1\t1";
  std::string area_row = "YY\tMM\tDD\tHH";
  for (int c = 1; c <= 300; ++c) {
    area_line += c == 50 ? "\t0.8" : "\t36";
    record += c == 50 ? "\t0.8" : "\t10";
    if (c <= 50) {
      row += c == 50 ? "\t3.6" : "\t1";
      area_row += c == 50 ? "\t0.800" : "\t36.000";
    }
  }
  // With blanks between the areas only the first field, 100, is counted, giving 10 * 3.6 / 100 =
  // 0.36. A trailing label such as total counts as a gauge of area 0, so 15 becomes 1.#INF and 0
  // becomes -1.#IND.
  const struct {
    const char* name;
    std::string table;
    std::vector<std::string> arguments;
    std::string console;
    std::string output;
    std::string errors;
  } cases[] = {
      {"small_gauge_in_column_50_of_300",
       "T\n" + area_line + "\nh3\nh4\nh5\n" + record + "\n",
       {},
       "50 columns 0.8\n\nmonth 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n" + area_row + "\nh3\nh4\nh5\n" + row + "\n",
       "floveran: in.txt:2: counting stopped at \"0.8\", which reads as 0, after 50 columns; 250 more "
       "fields left out; if there are more gauges, give their number as the fourth and last argument\n"},
      {"areas_separated_by_spaces",
       "T\nYY MM DD HH 100 50 25\nh3\nh4\nh5\n2024 1 1 1 10 5 2.5\n",
       {},
       "1 columns \n\nmonth 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\nYY\tMM\tDD\tHH\t100.000\n"
       "h3\nh4\nh5\n2024\t1\t1\t1\t0.36\n",
       "floveran: in.txt:2: counting stopped after 1 column, since the fields behind it are not "
       "separated by tabs; 2 more fields left out; if there are more gauges, give their number as "
       "the fourth and last argument\n"},
      {"trailing_label_becomes_a_gauge",
       "T\nYY\tMM\tDD\tHH\t100\t50\ttotal\nh3\nh4\nh5\n2024\t1\t1\t1\t10\t5\t15\n2024\t1\t1\t2\t10\t5\t0\n",
       {},
       "3 columns total\n\nmonth 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t0.000\nh3\nh4\nh5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t1.#INF\n2024\t1\t1\t2\t0.36\t0.36\t-1.#IND\n",
       "floveran: in.txt:2: area 0 for 1 column: 3 (not a number, or 0, on line 2); its values become 1.#INF, "
       "-1.#INF or -1.#IND\n"},
      // Told once, even without a record to convert; in method 2 they become 0.
      {"zero_area_without_records",
       "T\nYY\tMM\tDD\tHH\t0\n\n\n\n",
       {"5", "0", "1", "2"},
       "1 columns 0\nfertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t0.000\n\n\n\n",
       "floveran: in.txt:2: area 0 for 1 column: 1 (not a number, or 0, on line 2); its values become 0 or -0\n"},
      {"zero_areas_in_runs",
       "T\nYY\tMM\tDD\tHH\t0\t-\t7\t0.0\t9\t0\n\n\n\n",
       {"5", "6"},
       "6 columns 0\t-\t7\t0.0\t9\t0\n\nfertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t0.000\t0.000\t7.000\t0.000\t9.000\t0.000\n\n\n\n",
       "floveran: in.txt:2: area 0 for 4 columns: 1 to 2, 4, 6 (not a number, or 0, on line 2); their values "
       "become 1.#INF, -1.#INF or -1.#IND\n"},
      {"head_rows_below_2_leave_every_area_0",
       kHeader + kRecord1,
       {"1"},
       "3 columns \nfertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n",
       "floveran: in.txt: area 0 for 3 columns: 1 to 3 (line 2 is not read with fewer than 2 head rows); their "
       "values become 1.#INF, -1.#INF or -1.#IND\n"
       "floveran: in.txt:2: stopped at \"YY\\tMM\\tDD\\tHH\\t100\\t50\\t25\", which is not a date of four "
       "whole numbers; 0 records converted, 5 lines not converted\n"},
  };
  for (const auto& c : cases) {
    const Conversion result = convert(c.table, c.arguments);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.console, crlf(c.console)) << c.name;
    EXPECT_EQ(result.output, crlf(c.output)) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
  }
}

// The cases that once converted wrongly without a word: each is told, with the
// line it is about, while the console, the output table and the status stay what
// they always were (the bytes below are those of the build before these were told).
TEST(Diagnostics, WrongResultsThatWereSilentAreTold) {
  // Cases where a value is read wrongly but still converted. Status, console and output are pinned
  // to the bytes given, and each wrong reading is told with the line it came from.
  const struct {
    const char* name;
    // Text behind a value: 6,322 is read as 6, giving 6 * 3.6 / 25 = 0.864, and the rest of the
    // field is dropped. With one gauge each 6,n gives 6 * 3.6 / 100 = 0.216; after 10 told lines,
    // a total line counts all 12. 12abc gives 12 * 3.6 / 25 = 1.728, and 2.5D2 is read as 2.5,
    // giving 0.36.
    std::string table;
    // In column_count_not_used, three arguments behind the file names make five in all, so
    // argument 4 is not used and the columns are counted. Methods 0 and 11 both give the numbers
    // of method 2, e.g. 100 / 3.6 * 10 = 277.7778. A time step of 1e999 reads as 1.#INF and turns
    // every value into 1.#INF.
    std::vector<std::string> arguments;
    // 0 in every case here.
    int status;
    // In too_large the explicit count echoes the area line and a blank line before the newline
    // that opens the month line. Where no day-1 record at hour 1 is converted, as with semicolons
    // or the hour-24 records, no month line comes and the closing line follows the count.
    std::string console;  // behind the banner
    // 5-3 gives 5 * 3.6 / 100 = 0.18, then -3 as the next value, -3 * 3.6 / 50 = -0.216, then 10 *
    // 3.6 / 25 = 1.44, and the leftover 5 is dropped. 3.2.5 gives 3.2 as 0.1152, then .5 as 0.036,
    // then 15 as 2.16. The hour 2.0 reads as 2 with .0 as the first value, so the row is 0, 1.44,
    // 1.44.
    std::string output;
    // Read faults are told as their lines are read. The negatives follow, one line per column with
    // its first line and count; at most 10 columns are listed, and the rest go into one line. Then
    // come the missing-value hint and the stop or summary line. -9990 is converted, while -9990.5
    // and -9999 are missing: -999 * 3.6 / 100 = -35.964 and -9990 * 3.6 / 25 = -1438.56.
    std::string errors;
  } cases[] = {
      {"decimal_comma_in_the_last_column",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2\t20\t10\t6,322\n"
       "2024\t1\t1\t3\t30\t15\t7.5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n"
       "2024\t1\t1\t2\t0.72\t0.72\t0.864\n"
       "2024\t1\t1\t3\t1.08\t1.08\t1.08\n",
       "floveran: in.txt:7: column 3 \"6,322\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt: 3 records converted, the last ending on line 8; 0 lines not converted\n"},
      {"one_gauge_with_decimal_commas",
       "T\n"
       "YY\tMM\tDD\tHH\t100\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t6,1\n"
       "2024\t1\t1\t2\t6,2\n"
       "2024\t1\t1\t3\t6,3\n"
       "2024\t1\t1\t4\t6,4\n"
       "2024\t1\t1\t5\t6,5\n"
       "2024\t1\t1\t6\t6,6\n"
       "2024\t1\t1\t7\t6,7\n"
       "2024\t1\t1\t8\t6,8\n"
       "2024\t1\t1\t9\t6,9\n"
       "2024\t1\t1\t10\t6,10\n"
       "2024\t1\t1\t11\t6,11\n"
       "2024\t1\t1\t12\t6,12\n",
       {},
       0,
       "1 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.216\n"
       "2024\t1\t1\t2\t0.216\n"
       "2024\t1\t1\t3\t0.216\n"
       "2024\t1\t1\t4\t0.216\n"
       "2024\t1\t1\t5\t0.216\n"
       "2024\t1\t1\t6\t0.216\n"
       "2024\t1\t1\t7\t0.216\n"
       "2024\t1\t1\t8\t0.216\n"
       "2024\t1\t1\t9\t0.216\n"
       "2024\t1\t1\t10\t0.216\n"
       "2024\t1\t1\t11\t0.216\n"
       "2024\t1\t1\t12\t0.216\n",
       "floveran: in.txt:6: column 1 \"6,1\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:7: column 1 \"6,2\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:8: column 1 \"6,3\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:9: column 1 \"6,4\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:10: column 1 \"6,5\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:11: column 1 \"6,6\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:12: column 1 \"6,7\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:13: column 1 \"6,8\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:14: column 1 \"6,9\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt:15: column 1 \"6,10\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt: 12 fields in all went on behind their number; the first 10 are listed above\n"
       "floveran: in.txt: 12 records converted, the last ending on line 17; 0 lines not converted\n"},
      {"text_behind_the_last_value",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2\t20\t10\t12abc\n"
       "2024\t1\t1\t3\t30\t15\t2.5D2\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n"
       "2024\t1\t1\t2\t0.72\t0.72\t1.728\n"
       "2024\t1\t1\t3\t1.08\t1.08\t0.36\n",
       "floveran: in.txt:7: column 3 \"12abc\" was read as 12; the text behind the number was dropped\n"
       "floveran: in.txt:8: column 3 \"2.5D2\" was read as 2.5; the text behind the number was dropped\n"
       "floveran: in.txt: 3 records converted, the last ending on line 8; 0 lines not converted\n"},
      {"text_read_as_the_next_value",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2\t5-3\t10\t5\n"
       "2024\t1\t1\t3\t3.2.5\t15\t7.5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n"
       "2024\t1\t1\t2\t0.18\t-0.216\t1.44\n"
       "2024\t1\t1\t3\t0.1152\t0.036\t2.16\n",
       "floveran: in.txt:7: column 1 \"5-3\" was read as 5; the text behind the number was read as the next value\n"
       "floveran: in.txt:8: column 1 \"3.2.5\" was read as 3.2; the text behind the number was read as the next value\n"
       "floveran: in.txt:7: column 2: a value below 0, -3, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
       "floveran: in.txt: 3 records converted, the last ending on line 8; 0 lines not converted\n"},
      {"hour_written_with_a_point",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2.0\t20\t10\t5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n"
       "2024\t1\t1\t2\t0\t1.44\t1.44\n",
       "floveran: in.txt:7: the hour \"2.0\" was read as 2; the text behind the number was read as the first value\n"
       "floveran: in.txt: 2 records converted, the last ending on line 7; 0 lines not converted\n"},
      {"date_with_dashes_that_reads_whole",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024-1-1\t2\t20\t10\t5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n"
       "2024\t-1\t-1\t2\t0.72\t0.72\t0.72\n",
       "floveran: in.txt:7: the year \"2024-1-1\" was read as 2024; the text behind the number was read as the next "
       "date field\n"
       "floveran: in.txt:7: the month \"2024-1-1\" was read as -1; the text behind the number was read as the next "
       "date field\n"
       "floveran: in.txt: 2 records converted, the last ending on line 7; 0 lines not converted\n"},
      {"text_going_on_in_a_record_that_stops",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2\t5-3\tNA\t5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n"
       "2024\t1\t1\t2\t0.18\t-0.216\n",
       "floveran: in.txt:7: column 1 \"5-3\" was read as 5; the text behind the number was read as the next value\n"
       "floveran: in.txt:7: column 2: a value below 0, -3, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
       "floveran: in.txt:7: stopped at \"NA\\t5\", which is not a number; 2 records converted (the last with 2 of 3 "
       "values), 0 lines not converted\n"},
      {"minus_999_and_other_negatives",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2\t-999\t-1\t-9990\n"
       "2024\t1\t1\t3\t-999\t-9990.5\t-9999\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n"
       "2024\t1\t1\t2\t-35.964\t-0.072\t-1438.56\n"
       "2024\t1\t1\t3\t-35.964\t-9999\t-9999\n",
       "floveran: in.txt:7: column 1: a value below 0, -999, converted as a discharge; 2 such values in this column\n"
       "floveran: in.txt:7: column 2: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:7: column 3: a value below 0, -9990, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
       "floveran: in.txt: 3 records converted, the last ending on line 8; 0 lines not converted\n"},
      {"negatives_in_12_columns",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t100\t100\t100\t100\t100\t100\t100\t100\t100\t100\t100\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\n",
       {},
       0,
       "12 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t100.000\t100.000\t100.000\t100.000\t100.000\t100.000\t100.000\t100.000\t100.000\t100."
       "000\t100.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t-0.036\t-0.036\t-0.036\t-0.036\t-0.036\t-0.036\t-0.036\t-0.036\t-0.036\t-0.036\t-0.036\t-0."
       "036\n",
       "floveran: in.txt:6: column 1: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 2: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 3: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 4: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 5: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 6: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 7: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 8: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 9: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt:6: column 10: a value below 0, -1, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt: 2 more columns hold values below 0\n"
       "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
       "floveran: in.txt: 1 record converted, the last ending on line 6; 0 lines not converted\n"},
      {"negatives_converted_back",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2\t-0.5\t1\t1\n",
       {"5", "0", "1", "2"},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t277.7778\t69.44444\t17.36111\n"
       "2024\t1\t1\t2\t-13.88889\t13.88889\t6.944444\n",
       "floveran: in.txt:7: column 1: a value below 0, -0.5, converted as a specific discharge; 1 such value in this "
       "column\n"
       "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
       "floveran: in.txt: 2 records converted, the last ending on line 7; 0 lines not converted\n"},
      {"too_large",
       "T\n"
       "YY\tMM\tDD\tHH\t0.5\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n"
       "2024\t1\t1\t2\t1e308\t1e999\t5\n",
       {"5", "3"},
       0,
       "3 columns 0.5\t50\t25\n"
       "\n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t0.500\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t72\t0.36\t0.36\n"
       "2024\t1\t1\t2\t1.#INF\t1.#INF\t0.72\n",
       "floveran: in.txt:7: column 1: the value read as 1e+308 becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:7: column 2: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt: 2 records converted, the last ending on line 7; 0 lines not converted\n"},
      {"eleven_too_large",
       "T\n"
       "YY\tMM\tDD\tHH\t100\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t1e999\n"
       "2024\t1\t1\t2\t1e999\n"
       "2024\t1\t1\t3\t1e999\n"
       "2024\t1\t1\t4\t1e999\n"
       "2024\t1\t1\t5\t1e999\n"
       "2024\t1\t1\t6\t1e999\n"
       "2024\t1\t1\t7\t1e999\n"
       "2024\t1\t1\t8\t1e999\n"
       "2024\t1\t1\t9\t1e999\n"
       "2024\t1\t1\t10\t1e999\n"
       "2024\t1\t1\t11\t1e999\n",
       {},
       0,
       "1 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t1.#INF\n"
       "2024\t1\t1\t2\t1.#INF\n"
       "2024\t1\t1\t3\t1.#INF\n"
       "2024\t1\t1\t4\t1.#INF\n"
       "2024\t1\t1\t5\t1.#INF\n"
       "2024\t1\t1\t6\t1.#INF\n"
       "2024\t1\t1\t7\t1.#INF\n"
       "2024\t1\t1\t8\t1.#INF\n"
       "2024\t1\t1\t9\t1.#INF\n"
       "2024\t1\t1\t10\t1.#INF\n"
       "2024\t1\t1\t11\t1.#INF\n",
       "floveran: in.txt:6: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:7: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:8: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:9: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:10: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:11: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:12: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:13: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:14: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt:15: column 1: the value read as 1.#INF becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt: 11 values in all became 1.#INF, -1.#INF or -1.#IND; the first 10 are listed above\n"
       "floveran: in.txt: 11 records converted, the last ending on line 16; 0 lines not converted\n"},
      {"last_area_with_a_decimal_comma",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t311,9\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t311.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.02893891\n",
       "floveran: in.txt:2: the area of column 3 \"311,9\" was read as 311; the text behind the number was dropped\n"},
      {"area_with_its_unit",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t954km2\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t954.000\t0.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.01886792\t1.#INF\n",
       "floveran: in.txt:2: the area of column 2 \"954km2\" was read as 954; the text behind the number is not a "
       "number, so the next area is 0\n"
       "floveran: in.txt:2: area 0 for 1 column: 3 (not a number, or 0, on line 2); its values become 1.#INF, -1.#INF "
       "or -1.#IND\n"},
      {"byte_order_mark",
       "\xef"
       "\xbb"
       "\xbf"
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n",
       {},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:\xef"
       "\xbb"
       "\xbf"
       "T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n",
       "floveran: in.txt:1: the table begins with a UTF-8 byte order mark (\\xef\\xbb\\xbf), which is copied into the "
       "output's title line as it is; save the table without it\n"},
      {"semicolons",
       "T\n"
       "YY;MM;DD;HH;100;50;25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024;1;1;1;10;5;2,5\n",
       {},
       0,
       "1 columns \n"
       "fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t2024.000\n",
       "floveran: in.txt:2: the area line holds no tabs, but semicolons between its fields; the fields of the table "
       "must be separated by tabs (save it as tab-separated text, with a decimal point)\n"
       "floveran: in.txt:6: the area of column 1 \"2024;1;1;1;10;5;2,5\" was read as 2024; the text behind the number "
       "was dropped\n"},
      {"commas",
       "T\n"
       "YY,MM,DD,HH,100,50,25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024,1,1,1,10,5,2.5\n",
       {},
       0,
       "1 columns \n"
       "fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t2024.000\n",
       "floveran: in.txt:2: the area line holds no tabs, but commas between its fields; the fields of the table must "
       "be separated by tabs (save it as tab-separated text, with a decimal point)\n"
       "floveran: in.txt:6: the area of column 1 \"2024,1,1,1,10,5,2.5\" was read as 2024; the text behind the number "
       "was dropped\n"},
      {"records_among_the_head_rows",
       "T\n"
       "YY\tMM\tDD\tHH\t100\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t24\t1\n"
       "2024\t1\t2\t24\t2\n"
       "2024\t1\t3\t24\t3\n"
       "2024\t1\t4\t24\t4\n"
       "2024\t1\t5\t24\t5\n"
       "2024\t1\t6\t24\t6\n",
       {"9"},
       0,
       "1 columns \n"
       "fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t24\t1\n"
       "2024\t1\t2\t24\t2\n"
       "2024\t1\t3\t24\t3\n"
       "2024\t1\t4\t24\t4\n"
       "2024\t1\t5\t24\t0.18\n"
       "2024\t1\t6\t24\t0.216\n",
       "floveran: in.txt:6: \"2024\\t1\\t1\\t24\\t1\" reads as a record, but is copied unconverted as a header line, "
       "one of the 9 head rows (argument 3); is that number right?\n"
       "floveran: in.txt:7: \"2024\\t1\\t2\\t24\\t2\" reads as a record, but is copied unconverted as a header line, "
       "one of the 9 head rows (argument 3); is that number right?\n"
       "floveran: in.txt:8: \"2024\\t1\\t3\\t24\\t3\" reads as a record, but is copied unconverted as a header line, "
       "one of the 9 head rows (argument 3); is that number right?\n"
       "floveran: in.txt: 4 of the 9 head rows in all read as records; the first 3 are listed above\n"},
      {"station_numbers_are_no_record",
       "T\n"
       "YY\tMM\tDD\tHH\t100\n"
       "0 0 0 0 6335\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\n",
       {},
       0,
       "1 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\n"
       "0 0 0 0 6335\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\n",
       ""},
      {"column_count_not_used",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n",
       {"5", "2", "1"},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t0.36\t0.36\t0.36\n",
       "floveran: argument 4 (columns) \"2\" is not used when more than four arguments are given; the columns were "
       "counted: 3; to give both, put --columns 2 in front of the file names\n"},
      {"method_0",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n",
       {"5", "0", "1", "0"},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t277.7778\t69.44444\t17.36111\n",
       "floveran: argument 6 (method) \"0\" is neither 1 nor 2; it converts mm per time step into m3/s\n"},
      {"method_11",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n",
       {"5", "0", "1", "11"},
       0,
       "3 columns \n"
       "\n"
       "month 1/2024 .fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.00_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t277.7778\t69.44444\t17.36111\n",
       "floveran: argument 6 (method) \"11\" is neither 1 nor 2; it converts mm per time step into m3/s\n"},
      {"infinite_time_step",
       "T\n"
       "YY\tMM\tDD\tHH\t100\t50\t25\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t10\t5\t2.5\n",
       {"5", "0", "1e999"},
       0,
       "3 columns \n"
       "fertig..\n",
       "specific_runoff_from_in.txt,_output_timestep:_1.#J_h,_original:T\n"
       "YY\tMM\tDD\tHH\t100.000\t50.000\t25.000\n"
       "h3\n"
       "h4\n"
       "h5\n"
       "2024\t1\t1\t1\t1.#INF\t1.#INF\t1.#INF\n",
       "floveran: argument 5 (time step in hours) \"1e999\" is read as 1.#INF, a number too large; every value becomes "
       "1.#INF, -1.#INF or -1.#IND\n"},
  };
  // Negatives converted back with method 2 are told as specific discharge: -0.5 * 100 / 3.6 =
  // -13.88889. In too_large the area 0.5 gives 10 * 3.6 / 0.5 = 72, while 1e308 * 3.6 overflows
  // and 1e999 already reads as 1.#INF. With 11 such values, only the first 10 are told before a
  // total.
  for (const auto& c : cases) {
    // 311,9 is used as 311, so 2.5 * 3.6 / 311 = 0.02893891. 954km2 is used as 954, giving 5 * 3.6
    // / 954 = 0.01886792; the next area then fails on km2 and becomes 0, so the third gauge gives
    // 1.#INF. With only area faults told, no summary line follows.
    const Conversion result = convert(c.table, c.arguments);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.console, crlf(c.console)) << c.name;
    // For the infinite time step each column becomes 1.#INF, and the title carries the step in the
    // form the tool prints it.
    EXPECT_EQ(result.output, crlf(c.output)) << c.name;
    // Standard error is compared whole, so the order of the told lines is part of each case.
    EXPECT_EQ(result.errors, c.errors) << c.name;
  }
}

// A table saved as UTF-16 ("Unicode text") fails as before, and the reason says why.
TEST(Diagnostics, Utf16TableIsNamedAsSuch) {
  // Two leading bytes, then each byte of the header and first record followed by a NUL byte; the
  // tool must name the encoding and stop with status 2.
  std::string table = "\xff\xfe";
  for (const char c : kHeader + kRecord1) {
    table += c;
    table += '\0';
  }
  const Conversion result = convert(table);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.console, crlf("error reading a record\n"));
  EXPECT_EQ(result.errors,
            "floveran: cannot read the input \"in.txt\": the table is UTF-16 text (NUL bytes between its characters); "
            "save it as UTF-8 or ANSI text\n");
}

// The table's name in front of the line, as given: UTF-8 as it is, backslashes
// too, control bytes and bytes that are not UTF-8 escaped; "-" for standard input.
TEST(Diagnostics, LinesNameTheirTable) {
  // Each named table is written inside the run's folder; the diagnostic line must start with the
  // name as shown, which for the first two names is the name itself.
  TempDir dir;
  const std::string table = kHeader + kRecord1 + "2024\t1\t1\t2\t-999\t10\t5\n";
  const std::string told =
      ":7: column 1: a value below 0, -999, converted as a discharge; 1 such value in this column\n";
  std::vector<std::pair<std::string, std::string>> names = {{"n\xc3\xb6 such.txt", "n\xc3\xb6 such.txt"},
                                                            {"sub/in.txt", "sub/in.txt"}};
#ifndef _WIN32
  // Outside Windows a name may hold a backslash, the control byte 0x01 and the byte 0xff, which is
  // not valid UTF-8; the backslash is shown as it is, the other two as \x01 and \xff.
  names.push_back({"a\\b\x01\xff.txt", "a\\b\\x01\\xff.txt"});
#endif
  // The sub folder must exist before sub/in.txt is written.
  std::filesystem::create_directory(dir.path / "sub");
  for (const auto& [name, shown] : names) {
    write_file(dir.file(name), table);
    const ToolRun run = run_tool(dir, {name, "out.txt"});
    EXPECT_EQ(run.status, 0) << shown;
    // starts_with, since the summary line follows the told line.
    EXPECT_TRUE(run.errors.starts_with("floveran: " + shown + told)) << run.errors;
  }
  write_file(dir.file("in.txt"), table);
  ToolOptions options;
  // in.txt is fed as standard input, which the input name "-" reads; the told line then names the
  // table as "-".
  options.stdin_file = dir.file("in.txt");
  const ToolRun run = run_tool(dir, {"-", "out.txt"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.errors.starts_with("floveran: -" + told)) << run.errors;
}

// Each argument as users type it gives what its plainly written twin gives, and
// says what it was read as.
TEST(Diagnostics, ArgumentsThatAreNotWhollyNumbers) {
  // Two records, at hours 1 and 2. Each case runs the typed arguments and their plain twin, and
  // compares everything but standard error.
  const std::string table = kHeader + kRecord1 + kRecord2;
  // The arguments as typed, the twin the tool reads them as, and the single told line, if any.
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> read_as;
    std::string errors;
  } cases[] = {
      {{"5", "0", "15min"},
       {"5", "0", "15"},
       "floveran: argument 5 (time step in hours) \"15min\" is not wholly a number; read as 15\n"},
      {{"5", "0", "1d"},
       {"5", "0", "1"},
       "floveran: argument 5 (time step in hours) \"1d\" is not wholly a number; read as 1\n"},
      {{"5", "0", "0,25"},
       {"5", "0", "1"},
       "floveran: argument 5 (time step in hours) \"0,25\" is not wholly a number; read as 0, which is "
       "not above 0, so 1 is used\n"},
      {{"5", "0", "0"}, {"5", "0", "1"}, "floveran: argument 5 (time step in hours) \"0\" is not above 0; 1 is used\n"},
      {{"5", "0", "-0.5"},
       {"5", "0", "1"},
       "floveran: argument 5 (time step in hours) \"-0.5\" is not above 0; 1 is used\n"},
      {{"5", "0", "1", "back"},
       {"5", "0", "1", "2"},
       "floveran: argument 6 (method) \"back\" is not wholly a number; read as 0, which converts mm per "
       "time step into m3/s\n"},
      {{"5", "0", "1", "1st"},
       {"5", "0", "1", "1"},
       "floveran: argument 6 (method) \"1st\" is not wholly a number; read as 1, which converts m3/s into "
       "mm per time step\n"},
      {{"5h", "0", "0.25"},
       {"5", "0", "0.25"},
       "floveran: argument 3 (head rows) \"5h\" is not wholly a number; read as 5\n"},
      {{"5", "2.9"}, {"5", "2"}, "floveran: argument 4 (columns) \"2.9\" is not wholly a number; read as 2\n"},
      // Written plainly, with blanks around them, and in every form atof reads whole.
      {{" 5 ", "3", "2.5e-1", "+1"}, {"5", "3", "0.25", "1"}, ""},
      {{"5", "0", "1D1"}, {"5", "0", "10"}, ""},
      {{"5", "0", ".5"}, {"5", "0", "0.5"}, ""},
      // The fourth of five arguments is not read, so it is not told of.
      {{"5", "three", "1"}, {"5", "0", "1"}, ""},
  };
  // 15min and 1d keep their leading number. 0,25 reads as 0, which is not above 0, so 1 is used.
  // back reads as method 0, which converts like method 2, hence the twin 2, and 1st reads as 1. A
  // column count of 2.9 reads as 2. Blanks, an exponent, a D exponent (1D1 = 10) and a leading
  // point are read whole, and nothing is told.
  for (const auto& c : cases) {
    const Conversion typed = convert(table, c.arguments);
    const Conversion plain = convert(table, c.read_as);
    EXPECT_EQ(typed.status, 0) << c.arguments[2];
    // Console and output must match the twin byte for byte; the typed form changes nothing but
    // standard error.
    EXPECT_EQ(typed.console, plain.console) << c.errors;
    EXPECT_EQ(typed.output, plain.output) << c.errors;
    EXPECT_EQ(typed.errors, c.errors);
    // The twin itself must be silent, so the told line comes from the typed form alone.
    EXPECT_EQ(plain.errors, "") << c.errors;
  }
}

// Help, by --help or -h, goes to the console with CR LF ends, naming the usage, both formulas, an
// option and the exit statuses. --version prints the name and FLOVERAN_VERSION. Neither writes to
// standard error.
TEST(Diagnostics, HelpAndVersion) {
  TempDir dir;
  for (const char* help : {"--help", "-h"}) {
    const ToolRun run = run_tool(dir, {help});
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_TRUE(run.console.starts_with(crlf(kBanner + "usage: floveran [OPTIONS] INPUT OUTPUT [HEAD_ROWS")))
        << run.console;
    for (const char* part : {"mm   = ((Q [m3/s] * 3.6) / A [km2]) * dt [h]", "m3/s = ((A [km2] / 3.6) * mm) / dt [h]",
                             "--timestep T    time step in hours", "Exit status: 0 done", "man floveran"}) {
      EXPECT_NE(run.console.find(part), std::string::npos) << part;
    }
    // The first newline must sit right behind the first CR LF, so the first line at least ends in
    // CR LF.
    EXPECT_EQ(run.console.find('\n'), run.console.find("\r\n") + 1) << "CR LF line ends";
    EXPECT_EQ(run.errors, "");
  }
  const ToolRun run = run_tool(dir, {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, "floveran " FLOVERAN_VERSION "\r\n");
  EXPECT_EQ(run.errors, "");
  // The run folder is still empty after the help and version runs, so none of them creates a file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "nothing is created";
  // Behind "--", which ends the options, they are file names like any other.
  const ToolRun named = run_tool(dir, {"--", "--help", "out.txt"});
  // --help is then the input that cannot be opened: status 2, with the console naming the file.
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.console, crlf(kBanner + "error opening file --help\n"));
  // has_system_reason checks the fixed prefix and the system's own reason text, whose wording
  // comes from the platform.
  EXPECT_TRUE(
      has_system_reason(named.errors, "floveran: cannot open the input \"--help\": ", "No such file or directory"));
}

// The shipped examples and the four tables of the throughput benchmark, in small.
TEST(Diagnostics, CleanTablesGiveNothing) {
  // Each shipped example, with the arguments it needs, must convert with status 0, end with the
  // closing line and give no standard error.
  const struct {
    const char* input;
    std::vector<std::string> arguments;
  } examples[] = {
      {"kinzig_hourly.txt", {}},
      {"kinzig_daily.txt", {"5", "0", "24"}},
      {"murg_hourly.txt", {}},
      {"kinzig_hourly_mm.txt", {"5", "0", "1", "2"}},
  };
  for (const auto& example : examples) {
    TempDir dir;
    // Each example runs in a fresh folder and is named by its path in the examples folder.
    std::string input = std::string(FLOVERAN_EXAMPLES) + "/" + example.input;
#ifdef _WIN32
    input = full_path(input);  // the examples are on another drive than the test's folder
#endif
    std::vector<std::string> arguments = {input, "out.txt"};
    arguments.insert(arguments.end(), example.arguments.begin(), example.arguments.end());
    const ToolRun run = run_tool(dir, arguments);
    EXPECT_EQ(run.status, 0) << example.input;
    EXPECT_TRUE(run.console.ends_with("fertig..\r\n")) << example.input;
    EXPECT_EQ(run.errors, "") << example.input;
  }

  TempDir dir;
  // Runs the table generator with the given arguments, its console output discarded on POSIX. A
  // failing run fails the test through ASSERT, which returns only from the lambda.
  const auto generate = [&](const std::vector<std::string>& arguments) {
#ifdef _WIN32
    ASSERT_EQ(run_program(FLOVERAN_GENERATOR, arguments), 0) << arguments.back();
#else
    // The program and each argument go in single quotes so the shell takes each as one word.
    std::string command = std::string("'") + FLOVERAN_GENERATOR + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
#endif
  };
  // a.txt and c.txt are generated alike but for lf against crlf, so the same table is checked with
  // both line ends.
  generate({"50", "1", "hourly", "lf", "1", dir.file("a.txt")});
  generate({"500", "3", "daily", "lf", "2", dir.file("b.txt")});
  generate({"50", "1", "hourly", "crlf", "1", dir.file("c.txt")});
  const struct {
    const char* input;
    std::vector<std::string> arguments;
  } benchmark_cases[] = {
      {"a.txt", {}}, {"b.txt", {"5", "0", "24", "1"}}, {"c.txt", {}}, {"d.txt", {"5", "0", "1", "2"}}};
  for (const auto& c : benchmark_cases) {
    std::vector<std::string> arguments = {c.input, std::string("out_") + c.input};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = run_tool(dir, arguments);
    EXPECT_EQ(run.status, 0) << c.input;
    EXPECT_TRUE(run.console.ends_with("fertig..\r\n")) << c.input;
    EXPECT_EQ(run.errors, "") << c.input;
    // (d) is the output of (a), converted back.
    if (c.input == std::string("a.txt")) std::filesystem::rename(dir.path / "out_a.txt", dir.path / "d.txt");
  }
}

}  // namespace
}  // namespace floveran::testing
