// Options by name beside the positions: each gives the bytes of the position it
// stands for, a table the positions cannot convert converts, each refusal is
// status 1 with its reason and nothing created, --strict fails on findings and
// keeps an old output, --check reads and writes nothing, and "-" reads standard
// input and writes standard output, with the console moved to standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_tool.h"

namespace floveran::testing {
namespace {

// Runs the tool in a temporary folder and checks its command line: options by name against the
// argument positions they stand for, refusals, --strict, --check, and the dash for standard
// streams. The local convert puts options before in.txt and out.txt and positions after them, runs
// the tool, and reads out.txt if one was written. Most tests use kSmallTable and compare status,
// console, error text and output byte for byte, with expected console text passed through crlf.
bool exists(const TempDir& dir, const std::string& name) {
  return std::filesystem::exists(path_from_utf8(dir.file(name)));
}

// The run with the arguments, on in.txt into out.txt.
struct Result {
  ToolRun run;
  std::string output;
};
// The old out.txt is removed first, so a run that writes nothing leaves the output empty instead
// of showing the previous run's table.
Result convert(const TempDir& dir, std::vector<std::string> front, std::vector<std::string> back) {
  std::vector<std::string> arguments = std::move(front);
  arguments.push_back("in.txt");
  arguments.push_back("out.txt");
  arguments.insert(arguments.end(), back.begin(), back.end());
  std::filesystem::remove(path_from_utf8(dir.file("out.txt")));
  Result result{run_tool(dir, arguments), ""};
  if (exists(dir, "out.txt")) result.output = read_file(dir.file("out.txt"));
  return result;
}

// After the two file names, the positions are head rows, gauge columns, time step in hours and
// method, in that order. A later setting therefore needs the earlier ones given. 15min is given as
// 0.25 hours. An empty position list compares with the run given no position at all.
TEST(Options, EachGivesTheBytesOfThePositionItStandsFor) {
  TempDir dir;
  write_file(dir.file("in.txt"), kSmallTable);
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> positions;
  } cases[] = {
      {"head_rows", {"--head-rows", "4"}, {"4"}},
      {"head_rows_0", {"--head-rows=0"}, {"0"}},
      {"columns", {"--columns", "1"}, {"5", "1"}},
      {"timestep_hours", {"--timestep", "24"}, {"5", "0", "24"}},
      {"timestep_days", {"--timestep=1d"}, {"5", "0", "24"}},
      {"timestep_minutes", {"--timestep", "15min"}, {"5", "0", "0.25"}},
      {"timestep_with_h", {"--timestep", "0.25h"}, {"5", "0", "0.25"}},
      {"method_to_m3s", {"--method", "to-m3s"}, {"5", "0", "1", "2"}},
      {"method_2", {"--method", "2"}, {"5", "0", "1", "2"}},
      {"method_to_mm", {"--method", "to-mm"}, {}},
      {"strict_on_a_clean_table", {"--strict"}, {}},
      {"ended_by_two_dashes", {"--timestep", "24", "--"}, {"5", "0", "24"}},
  };
  // Both runs write out.txt in one folder, and convert removes it before each run, so neither
  // output can come from the other run.
  for (const auto& c : cases) {
    const Result by_name = convert(dir, c.options, {});
    const Result by_position = convert(dir, {}, c.positions);
    // Requiring status 0 keeps two equal failures from passing the case.
    EXPECT_EQ(by_name.run.status, 0) << c.name;
    EXPECT_EQ(by_name.run.status, by_position.run.status) << c.name;
    EXPECT_EQ(by_name.run.console, by_position.run.console) << c.name;
    EXPECT_EQ(by_name.run.errors, by_position.run.errors) << c.name;
    EXPECT_EQ(by_name.output, by_position.output) << c.name;
  }
  // Options and positions together, each setting given once.
  const Result mixed = convert(dir, {"--timestep", "24", "--method", "to-mm"}, {"4"});
  // Head rows 4 come by position, and the time step and method by name. The run with all four
  // positions, with 0 holding the column place, must give the same table and console.
  const Result positions = convert(dir, {}, {"4", "0", "24", "1"});
  EXPECT_EQ(mixed.output, positions.output);
  EXPECT_EQ(mixed.run.console, positions.run.console);
  // The column placeholder 0 beside --columns.
  EXPECT_EQ(convert(dir, {"--columns", "1"}, {"5", "0", "1"}).output, convert(dir, {}, {"5", "1"}).output);
}

// A daily table whose first gauge is below 1 km2: the count stops at its area
// ("0.8" reads as 0), and the positions can give a column count only without a
// time step. By name both can be given.
TEST(Options, ConvertAWideDailyTableWithASmallGaugeInFront) {
  TempDir dir;
  write_file(dir.file("in.txt"),
             "T\nYY\tMM\tDD\tHH\t0.8\t50.0\nh3\nh4\nh5\n2000\t1\t1\t24\t10.0\t3.2\n2000\t1\t2\t24\t2.0\t-9999\n");
  // With the time step given by position, argument 4 must be the placeholder 0, so the columns are
  // counted from the area line; the console shows that count ending at the 0.8 area.
  const Result counted = convert(dir, {}, {"5", "0", "24"});
  EXPECT_EQ(counted.run.console, crlf(kBanner + "1 columns 0.8\n\nmonth 1/2000 ..fertig..\n"));
  // By name, a column count of 2 and the daily step go together. 10 m3/s over 24 h is 864000 m3;
  // over 0.8 km2 that is 1.08 m, or 1080 mm. 3.2 on 50 km2 gives 5.5296, and -9999 stays as
  // missing.
  const Result by_name = convert(dir, {"--columns", "2", "--timestep", "24"}, {});
  EXPECT_EQ(by_name.run.status, 0);
  EXPECT_EQ(by_name.run.errors, "");
  EXPECT_EQ(by_name.output, crlf("specific_runoff_from_in.txt,_output_timestep:_24.00_h,_original:T\n"
                                 "YY\tMM\tDD\tHH\t0.800\t50.000\n"
                                 "h3\nh4\nh5\n"
                                 "2000\t1\t1\t24\t1080\t5.5296\n"
                                 "2000\t1\t2\t24\t216\t-9999\n"));
}

// Each refusal leaves only the banner on the console and one error line ending in the pointer to
// --help. A value-taking option placed last counts as an option behind the file names. Argument
// numbers count in.txt as 1, so 4 is the column count and 5 the time step.
TEST(Options, RefusalsEndWithStatus1AndCreateNothing) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {"unknown",
       {"--colums", "3", "in.txt", "out.txt"},
       "unknown option \"--colums\"; the options are --head-rows, "
       "--columns, --timestep, --method, --strict, --check, --help "
       "and --version"},
      {"missing_value", {"in.txt", "out.txt", "--timestep"}, "\"--timestep\": options come before the file names"},
      {"option_behind_the_names",
       {"in.txt", "out.txt", "5", "--columns", "3"},
       "\"--columns\": options come before the file names"},
      {"no_value", {"--method"}, "--method needs a value"},
      {"timestep_with_a_comma",
       {"--timestep", "0,25", "in.txt", "out.txt"},
       "--timestep \"0,25\": give the time step above 0 in hours (24, 0.25) or with a unit: 15min, 1h, 1d"},
      {"timestep_zero",
       {"--timestep=0min", "in.txt", "out.txt"},
       "--timestep \"0min\": give the time step above 0 in hours (24, 0.25) or with a unit: 15min, 1h, 1d"},
      {"timestep_unit_in_capitals",
       {"--timestep", "1D", "in.txt", "out.txt"},
       "--timestep \"1D\": give the time step above 0 in hours (24, 0.25) or with a unit: 15min, 1h, 1d"},
      {"columns_zero",
       {"--columns", "0", "in.txt", "out.txt"},
       "--columns \"0\": give the gauge columns as a whole number from 1 to 134217728"},
      {"head_rows_negative",
       {"--head-rows", "-1", "in.txt", "out.txt"},
       "--head-rows \"-1\": give the header lines as a whole number, 0 or more"},
      {"method_word",
       {"--method", "back", "in.txt", "out.txt"},
       "--method \"back\": give to-mm (m3/s into mm per time step, or 1) or to-m3s (back, or 2)"},
      {"given_twice",
       {"--timestep", "24", "in.txt", "out.txt", "5", "0", "1"},
       "--timestep and argument 5 both set it: give it one way"},
      {"columns_twice",
       {"--columns", "2", "in.txt", "out.txt", "5", "3"},
       "--columns and argument 4 both set it: give it one way"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh folder holding only in.txt, so an absent out.txt below shows that
    // this refusal created nothing.
    TempDir dir;
    write_file(dir.file("in.txt"), kSmallTable);
    const ToolRun run = run_tool(dir, c.arguments);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.console, crlf(kBanner)) << c.name;
    EXPECT_EQ(run.errors, "floveran: " + c.reason + "; see floveran --help\n") << c.name;
    EXPECT_FALSE(exists(dir, "out.txt")) << c.name;
  }
}

// Each case lists the error lines that come before the closing --strict line, and the number of
// findings that line reports. The lines counting converted records are not findings, so the -999
// case reports 2 with three lines above.
TEST(Options, StrictFailsOnFindingsAndKeepsTheOldOutput) {
  const std::string with_a_word = kSmallTable + "2000\t1\t1\t3\tNA\t1.0\n";
  const struct {
    const char* name;
    std::string table;
    std::vector<std::string> arguments;
    std::string errors;
    int findings = 1;
  } cases[] = {
      {"word_in_a_record",
       with_a_word,
       {"--strict", "in.txt", "out.txt"},
       "floveran: in.txt:8: stopped at \"NA\\t1.0\", which is not a number; 3 records converted (the last with 0 "
       "of 2 values), 0 lines not converted\n"},
      {"area_of_0",
       "T\nYY\tMM\tDD\tHH\t100.0\t0\nh3\nh4\nh5\n2000\t1\t1\t1\t10.0\t3.0\n",
       {"--strict", "in.txt", "out.txt"},
       "floveran: in.txt:2: area 0 for 1 column: 2 (not a number, or 0, on line 2); its values become 1.#INF, -1.#INF "
       "or "
       "-1.#IND\n"},
      {"record_over_two_lines",
       "T\nYY\tMM\tDD\tHH\t100.0\t50.0\nh3\nh4\nh5\n2000\t1\t1\t1\t10.0\n3.0\n",
       {"--strict", "in.txt", "out.txt"},
       "floveran: in.txt:6: fewer values than columns (2); the record was read on into line 7\n"
       "floveran: in.txt: 1 record converted, the last ending on line 7; 0 lines not converted\n"},
      {"missing_value_as_minus_999",
       "T\nYY\tMM\tDD\tHH\t100.0\t50.0\nh3\nh4\nh5\n2000\t1\t1\t1\t-999\t3.0\n",
       {"--strict", "in.txt", "out.txt"},
       "floveran: in.txt:6: column 1: a value below 0, -999, converted as a discharge; 1 such value in this column\n"
       "floveran: in.txt: only values below -9990 count as missing; give missing values as -9999\n"
       "floveran: in.txt: 1 record converted, the last ending on line 6; 0 lines not converted\n",
       2},
      {"decimal_comma_in_the_last_column",
       "T\nYY\tMM\tDD\tHH\t100.0\t50.0\nh3\nh4\nh5\n2000\t1\t1\t1\t10.0\t6,322\n",
       {"--strict", "in.txt", "out.txt"},
       "floveran: in.txt:6: column 2 \"6,322\" was read as 6; the text behind the number was dropped\n"
       "floveran: in.txt: 1 record converted, the last ending on line 6; 0 lines not converted\n"},
      {"value_too_large",
       "T\nYY\tMM\tDD\tHH\t100.0\t0.5\nh3\nh4\nh5\n2000\t1\t1\t1\t10.0\t1e308\n",
       {"--strict", "in.txt", "out.txt", "5", "2"},
       "floveran: in.txt:6: column 2: the value read as 1e+308 becomes 1.#INF, a number too large to convert\n"
       "floveran: in.txt: 1 record converted, the last ending on line 6; 0 lines not converted\n"},
      {"areas_apart_by_blanks",
       "T\nYY\tMM\tDD\tHH\t100.0 50.0\nh3\nh4\nh5\n2000\t1\t1\t1\t10.0\t3.0\n",
       {"--strict", "in.txt", "out.txt"},
       "floveran: in.txt:2: counting stopped after 1 column, since the fields behind it are not separated by tabs; 1 "
       "more field left out; if there are more gauges, give their number as the fourth and last argument\n"},
      {"argument_not_a_number",
       kSmallTable,
       {"--strict", "in.txt", "out.txt", "5", "0", "15min"},
       "floveran: argument 5 (time step in hours) \"15min\" is not wholly a number; read as 15\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir.file("in.txt"), c.table);
    // An old output is written first, so the run can be seen to keep it rather than delete or
    // overwrite it.
    write_file(dir.file("out.txt"), "old output\n");
    const ToolRun run = run_tool(dir, c.arguments);
    EXPECT_EQ(run.status, 4) << c.name;
    // The console's last line names the table that was not written, ending in CR LF.
    EXPECT_TRUE(run.console.ends_with("table not written to out.txt\r\n")) << c.name << ": " << run.console;
    EXPECT_EQ(run.errors, c.errors + "floveran: --strict: " + std::to_string(c.findings) + " finding" +
                              (c.findings == 1 ? "" : "s") + " above; the table was not written to \"out.txt\"\n")
        << c.name;
    EXPECT_EQ(read_file(dir.file("out.txt")), "old output\n") << c.name;
    // Without --strict, the same table converts with status 0.
    std::vector<std::string> lenient(c.arguments.begin() + 1, c.arguments.end());
    EXPECT_EQ(run_tool(dir, lenient).status, 0) << c.name;
  }
}

TEST(Options, CheckReadsTheTableAndWritesNothing) {
  TempDir dir;
  write_file(dir.file("in.txt"), kSmallTable);
  // --check needs only the input name, and its summary shows the table as the converter reads it.
  const ToolRun run = run_tool(dir, {"--check", "in.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, crlf(kBanner + "2 columns \n"
                                        "\ncheck of in.txt\n"
                                        "  head rows: 5\n"
                                        "  gauges: 2\n"
                                        "    column 1: area 100.000 km2, 0 missing\n"
                                        "    column 2: area 50.000 km2, 1 missing\n"
                                        "  first record: line 6, 2000 1 1 1\n"
                                        "  last record: line 7, 2000 1 1 2\n"
                                        "  records: 2\n"));
  EXPECT_EQ(run.errors, "");
  EXPECT_FALSE(exists(dir, "out.txt"));
  // An output named is not written either; with --strict a finding is status 4.
  write_file(dir.file("in.txt"), kSmallTable + "2000\t1\t1\t3\tNA\t1.0\n");
  const ToolRun strict = run_tool(dir, {"--check", "--strict", "in.txt", "out.txt"});
  EXPECT_EQ(strict.status, 4);
  EXPECT_NE(strict.console.find("  records: 3\r\n"), std::string::npos) << strict.console;
  EXPECT_NE(strict.errors.find("in.txt:8: stopped at"), std::string::npos) << strict.errors;
  EXPECT_FALSE(exists(dir, "out.txt"));
}

TEST(Options, CheckTellsTheShippedExamples) {
  for (const char* example : {"kinzig_hourly.txt", "kinzig_daily.txt", "murg_hourly.txt"}) {
    TempDir dir;
    const ToolRun run = run_tool(dir, {"--check", std::string(FLOVERAN_EXAMPLES) + "/" + example});
    EXPECT_EQ(run.status, 0) << example;
    EXPECT_EQ(run.errors, "") << example;
    EXPECT_NE(run.console.find("  head rows: 5\r\n"), std::string::npos) << example;
    EXPECT_NE(run.console.find("  first record: line 6, "), std::string::npos) << example;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << example;
  }
}

#ifndef _WIN32
// "-" as the output: the table on standard output, byte for byte what a file
// gets, and the console on standard error; "-" as the input: standard input.
TEST(Options, DashWritesStandardOutputAndReadsStandardInput) {
  // With - as the output, the table arrives on standard output, which run_tool returns as console,
  // and the console text goes to standard error. No file named - appears.
  TempDir dir;
  write_file(dir.file("in.txt"), kSmallTable);
  const ToolRun piped = run_tool(dir, {"in.txt", "-"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.console, kSmallTableConverted);
  EXPECT_EQ(piped.errors, kSmallTableConsole);
  EXPECT_FALSE(exists(dir, "-"));
  // Standard input comes from in.txt. The title then names the input as -, so from_in.txt, 11
  // bytes, is replaced by from_- in the expected table.
  const ToolRun from_stdin = run_tool(dir, {"-", "out.txt"}, {.stdin_file = dir.file("in.txt")});
  EXPECT_EQ(from_stdin.status, 0);
  std::string expected = kSmallTableConverted;
  expected.replace(expected.find("from_in.txt"), 11, "from_-");
  EXPECT_EQ(read_file(dir.file("out.txt")), expected);
  // A closed standard output is a failure of the output.
  int fds[2];
  // A pipe whose read end is closed before the run gives a standard output that fails on writing.
  // The tool must end with status 3 and name the output.
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody reads the table
  const ToolRun gone = run_tool(dir, {"in.txt", "-"}, {.stdout_handle = fds[1]});
  ::close(fds[1]);
  EXPECT_EQ(gone.status, 3);
  EXPECT_NE(gone.errors.find("error writing file -"), std::string::npos) << gone.errors;
  // A standard output that cannot be written (open for reading only) likewise.
  const int read_only = ::open(dir.file("in.txt").c_str(), O_RDONLY);
  ASSERT_GE(read_only, 0);
  const ToolRun unwritable = run_tool(dir, {"in.txt", "-"}, {.stdout_handle = read_only});
  ::close(read_only);
  EXPECT_EQ(unwritable.status, 3);
  EXPECT_NE(unwritable.errors.find("error writing file -"), std::string::npos) << unwritable.errors;
  // A standard stream the tool was started without (>&-, <&-) names no file:
  // the table is neither written to nor read from the null device that stands
  // in its place.
  const ToolRun no_stdout = run_tool(dir, {"in.txt", "-"}, {.closed = {1}});
  EXPECT_EQ(no_stdout.status, 3);
  EXPECT_NE(no_stdout.errors.find("floveran: cannot open the output \"-\": Bad file descriptor"), std::string::npos)
      << no_stdout.errors;
  const ToolRun no_stdin = run_tool(dir, {"-", "out2.txt"}, {.closed = {0}});
  EXPECT_EQ(no_stdin.status, 2);
  EXPECT_NE(no_stdin.errors.find("floveran: cannot open the input \"-\": Bad file descriptor"), std::string::npos)
      << no_stdin.errors;
  // The failed input creates no output, and none of these runs changes in.txt.
  EXPECT_FALSE(exists(dir, "out2.txt"));
  EXPECT_EQ(read_file(dir.file("in.txt")), kSmallTable);
}
#endif

}  // namespace
}  // namespace floveran::testing
