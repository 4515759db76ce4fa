// The command line and the run driver, end to end: every exit status with its
// console text, and the safety rules around the two files (the input is never
// harmed, failures are never reported as success).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#ifdef _WIN32
#include "support/windows_files.h"
#endif

#include "e2e/run_tool.h"
#include "support/links.h"

namespace floveran::testing {
namespace {

// A fresh fixture is built for each test, so each test has its own folder whose in.txt holds
// kSmallTable; tests that need another table overwrite it after SetUp and then check the input
// against that table, not with expect_input_unchanged.
class CommandLine : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { write_file(dir.file("in.txt"), kSmallTable); }
  bool exists(const char* name) const { return std::filesystem::exists(dir.file(name)); }
  // Reads the input back after the run and compares its bytes with kSmallTable, so any run that
  // truncated, rewrote or appended to the input fails here.
  void expect_input_unchanged() const { EXPECT_EQ(read_file(dir.file("in.txt")), kSmallTable); }
};

// With no argument at all, the tool stops before opening anything: usage after the banner, status
// 1, and nothing on standard error.
TEST_F(CommandLine, NoArgumentPrintsUsageAndEndsWithStatus1) {
  const ToolRun run = run_tool(dir, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, crlf(kBanner + kUsage));
  EXPECT_EQ(run.errors, "");
}

// The reference run: status 0, the console of the small table, an empty standard error, and an
// output equal byte for byte to kSmallTableConverted.
TEST_F(CommandLine, CompletedRunEndsWithFertigAndStatus0) {
  const ToolRun run = run_tool(dir, {"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, kSmallTableConsole);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(read_file(dir.file("out.txt")), kSmallTableConverted);
  expect_input_unchanged();
}

TEST_F(CommandLine, MissingInputEndsWithStatus2AndLeavesTheOutputAlone) {
  // An output that exists before the run must still hold these bytes afterwards, which shows that
  // a failed input open comes before the output is opened or truncated.
  write_file(dir.file("out.txt"), "keep me\n");
  const ToolRun run = run_tool(dir, {"missing.txt", "out.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, crlf(kBanner + "error opening file missing.txt\n"));
  // The reason text comes from the system, so has_system_reason is given the fixed prefix and the
  // expected reason apart.
  EXPECT_TRUE(
      has_system_reason(run.errors, "floveran: cannot open the input \"missing.txt\": ", "No such file or directory"));
  EXPECT_EQ(read_file(dir.file("out.txt")), "keep me\n");
}

// A folder as input is refused at the open with status 2 and the exact reason "Is a directory",
// and no output file is created.
TEST_F(CommandLine, DirectoryAsInputCannotBeOpened) {
  std::filesystem::create_directory(dir.file("folder"));
  const ToolRun run = run_tool(dir, {"folder", "out.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, crlf(kBanner + "error opening file folder\n"));
  EXPECT_EQ(run.errors, "floveran: cannot open the input \"folder\": Is a directory\n");
  EXPECT_FALSE(exists("out.txt"));
}

// A readable input with too few arguments gives usage and status 1, but a missing one gives the
// open error and status 2, so the input is opened before the argument count decides on usage.
TEST_F(CommandLine, InputNameAloneOpensTheInputThenPrintsUsage) {
  ToolRun run = run_tool(dir, {"in.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, crlf(kBanner + kUsage));
  EXPECT_EQ(run.errors, "");
  run = run_tool(dir, {"missing.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, crlf(kBanner + "error opening file missing.txt\n"));
  EXPECT_TRUE(
      has_system_reason(run.errors, "floveran: cannot open the input \"missing.txt\": ", "No such file or directory"));
  // The folder's only entry is in.txt: neither of the two runs created a file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "only the input may exist";
}

// A failed output open is status 3, told on the console and with the system's reason on standard
// error; the folder still holds only the input.
TEST_F(CommandLine, OutputInAMissingFolderEndsWithStatus3) {
  const ToolRun run = run_tool(dir, {"in.txt", "no/such/folder/out.txt"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.console, crlf(kBanner + "error opening file no/such/folder/out.txt\n"));
  EXPECT_TRUE(has_system_reason(
      run.errors, "floveran: cannot open the output \"no/such/folder/out.txt\": ", "No such file or directory"));
  expect_input_unchanged();
  EXPECT_EQ(folder_contents(dir.path), std::vector<std::string>{"in.txt"});
}

TEST_F(CommandLine, OutputThatIsTheInputIsRefusedBeforeAnythingIsTruncated) {
  std::filesystem::create_hard_link(dir.path / "in.txt", dir.path / "hardlink.txt");
  // The hard link reaches the same file under another name and is refused all the same, so the
  // refusal cannot rest on comparing names.
  std::vector<std::string> outputs = {"in.txt", "./in.txt", "hardlink.txt"};
#ifdef _WIN32
  // Other spellings of the same name that Windows takes.
  outputs.insert(outputs.end(), {".\\in.txt", "IN.TXT", dir.file("in.txt")});
#endif
  for (const std::string& output : outputs) {
    const ToolRun run = run_tool(dir, {"in.txt", output});
    EXPECT_EQ(run.status, 3) << output;
    EXPECT_EQ(run.console, crlf(kBanner + "error opening file " + output + "\n")) << output;
    // shown_name gives the name as standard error shows it, with backslashes and quotes escaped,
    // which matters for the Windows spellings.
    EXPECT_EQ(run.errors,
              "floveran: cannot open the output \"" + shown_name(output) + "\": the output is the input file\n");
    expect_input_unchanged();
    // Exactly the two names that existed before the run: the refused output created nothing and,
    // by expect_input_unchanged, truncated nothing.
    EXPECT_EQ(folder_contents(dir.path), (std::vector<std::string>{"hardlink.txt", "in.txt"})) << output;
  }
}

TEST_F(CommandLine, OutputThatIsASymbolicLinkToTheInputIsRefused) {
  // Systems or accounts that cannot make symbolic links skip the test instead of failing it.
  if (!make_symbolic_link("in.txt", dir.file("symlink.txt"))) GTEST_SKIP() << kNoSymbolicLinks;
  const ToolRun run = run_tool(dir, {"in.txt", "symlink.txt"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.console, crlf(kBanner + "error opening file symlink.txt\n"));
  EXPECT_EQ(run.errors, "floveran: cannot open the output \"symlink.txt\": the output is the input file\n");
  expect_input_unchanged();
  EXPECT_EQ(folder_contents(dir.path), (std::vector<std::string>{"in.txt", "symlink.txt"}));
}

// Every write to /dev/full fails with "No space left on device", so the output opens but the first
// write the tool makes to it fails.
TEST_F(CommandLine, FullDiskIsAWriteErrorWithStatus3) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full; OutputWhoseReaderGoesAwayIsAWriteErrorWithStatus3 "
                  "makes the write error there";
#endif
  const ToolRun run = run_tool(dir, {"in.txt", "/dev/full"});
  EXPECT_EQ(run.status, 3);
  // The console shows the column count, the first month line and its first day's dot before the
  // error line, so the failure is told only after the first record has been handled.
  EXPECT_EQ(run.console, crlf(kBanner + "2 columns \n\nmonth 1/2000 .error writing file /dev/full\n"));
  EXPECT_EQ(run.errors, "floveran: cannot write the output \"/dev/full\": No space left on device\n");
  expect_input_unchanged();
}

// A table larger than the pipe holds, written to a named pipe whose reader takes a
// few bytes and goes away: the tool's next write fails.
TEST_F(CommandLine, OutputWhoseReaderGoesAwayIsAWriteErrorWithStatus3) {
#ifdef _WIN32
  // Each added row is 20 bytes, so 40000 rows add 800,000 bytes, far beyond the 4096-byte buffers
  // the pipe is made with below; the tool cannot write them all before the reader goes away.
  std::string table = kSmallTable;
  for (int i = 0; i < 40000; ++i) table += "2000\t1\t2\t3\t12.5\t3.2\n";
  write_file(dir.file("in.txt"), table);
  HANDLE reader = INVALID_HANDLE_VALUE;
  // The process id keeps the pipe name apart from that of any other test process running at the
  // same time.
  const std::string pipe_name = "\\\\.\\pipe\\floveran-test-output-" + std::to_string(::GetCurrentProcessId());
  reader = ::CreateNamedPipeW(path_from_utf8(pipe_name).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                              4096, 4096, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Connects, reads at most 100 bytes once, and closes its end; ERROR_PIPE_CONNECTED means the
  // tool connected before ConnectNamedPipe was called, which counts as connected too.
  std::thread takes_a_little([reader] {
    const BOOL connected = ::ConnectNamedPipe(reader, nullptr);
    if (connected || ::GetLastError() == ERROR_PIPE_CONNECTED) {
      char buffer[100];
      DWORD read = 0;
      ::ReadFile(reader, buffer, sizeof buffer, &read, nullptr);
    }
    ::CloseHandle(reader);
  });
  const ToolRun run = run_tool(dir, {"in.txt", pipe_name});
  // Joined only after the tool has ended, since the reader must outlive the tool's open of the
  // pipe.
  takes_a_little.join();
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.console, crlf(kBanner + "2 columns \n\nmonth 1/2000 .error writing file " + pipe_name + "\n"));
  EXPECT_TRUE(
      has_system_reason(run.errors, "floveran: cannot write the output \"" + shown_name(pipe_name) + "\": ", ""));
  // The input was rewritten above, so it is compared with that table rather than with kSmallTable.
  EXPECT_EQ(read_file(dir.file("in.txt")), table);
#else
  GTEST_SKIP() << "a named pipe's reader cannot be timed here without racing the tool's open; "
                  "FullDiskIsAWriteErrorWithStatus3 makes the write error on POSIX systems";
#endif
}

TEST_F(CommandLine, ReadErrorOfTheInputEndsWithStatus2) {
#ifdef _WIN32
  // Where no unreadable input can be made, its name is empty and missing says why, and the test is
  // skipped.
  const UnreadableInput input(dir, kSmallTable);
  if (input.name.empty()) GTEST_SKIP() << input.missing;
  const ToolRun run = run_tool(dir, {input.name, "out.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, crlf(kBanner + "error reading file " + input.name + "\n"));
  EXPECT_TRUE(
      has_system_reason(run.errors, "floveran: cannot read the input \"" + shown_name(input.name) + "\": ", ""));
#else
  // Reading a process's memory file at offset 0 fails with an I/O error.
  const ToolRun run = run_tool(dir, {"/proc/self/mem", "out.txt"});
  // A read failure is status 2 and the console names the input with "error reading file".
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, crlf(kBanner + "error reading file /proc/self/mem\n"));
  EXPECT_EQ(run.errors, "floveran: cannot read the input \"/proc/self/mem\": Input/output error\n");
#endif
}

// After the record loop stopped at a word, the rest of the input is read to
// count its lines; a read that fails there is a read error like any other
// (status 2, no output), not a count that silently ends early.
TEST_F(CommandLine, ReadErrorWhileTheRestIsCountedEndsWithStatus2) {
#ifndef FLOVERAN_READ_FAULT_SHIM
  GTEST_SKIP() << "no read fault here: the shim is preloaded only into builds without sanitizers, on POSIX systems";
#else
  // The NA record stops the loop near the top; the padding rows make the rest close to 2,000,000
  // bytes, so the count of the remaining lines still has reading to do after the 600000 bytes the
  // fault allows.
  std::string table = kSmallTable + "2000\t1\t1\t3\tNA\t1.0\n";
  while (table.size() < 2'000'000) table += "2000\t1\t1\t4\t10.0\t3.2\n";
  write_file(dir.file("in.txt"), table);
  // Column detection reads the first block and the records the first block again,
  // where the loop stops at NA; the fault comes in the count of the rest.
  const ToolRun run = run_tool(dir, {"in.txt", "out.txt"},
                               {.environment = {"LD_PRELOAD=" FLOVERAN_READ_FAULT_SHIM,
                                                "FLOVERAN_TEST_READ_FAULT_AFTER=600000", "FLOVERAN_THREADS=1"}});
  // The fault in the count of the rest fails the run like any other read error, and no out.txt is
  // left behind.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, crlf(kBanner + "2 columns \n\nmonth 1/2000 .error reading file in.txt\n"));
  EXPECT_EQ(run.errors, "floveran: cannot read the input \"in.txt\": Input/output error\n");
  EXPECT_FALSE(std::filesystem::exists(path_from_utf8(dir.file("out.txt"))));
#endif
}

#ifndef _WIN32
// Started without standard input, output or error (<&-, >&-, 2>&-), the tool
// opens them on the null device first: else the input would take descriptor 0
// and the new output descriptor 2, and a diagnostic would go into the table.
TEST_F(CommandLine, ClosedStandardStreamsDoNotReachTheTable) {
  // The area line gives 100.0 and 0; the zero area gives standard error something to tell, which
  // the assertion below requires so that a diagnostic could reach the table if descriptors were
  // mixed up.
  const std::string table = "T\nYY\tMM\tDD\tHH\t100.0\t0\nh3\nh4\nh5\n2000\t1\t1\t1\t10.0\t3.0\n";
  write_file(dir.file("in.txt"), table);
  const ToolRun open_streams = run_tool(dir, {"in.txt", "out.txt"});
  ASSERT_EQ(open_streams.status, 0);
  ASSERT_NE(open_streams.errors, "") << "the table must have something to tell";
  // The output of the run with all streams open is the reference for each run with streams closed.
  const std::string expected = read_file(dir.file("out.txt"));
  // Standard input and error, standard error alone, standard output alone, and all three.
  const std::vector<std::vector<int>> closings = {{0, 2}, {2}, {1}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    // Removed before each run so that each compared output was written by that run.
    std::filesystem::remove(path_from_utf8(dir.file("out.txt")));
    const ToolRun run = run_tool(dir, {"in.txt", "out.txt"}, {.closed = closed});
    const std::string which = std::to_string(closed.size()) + " closed, first " + std::to_string(closed[0]);
    EXPECT_EQ(run.status, 0) << which;
    EXPECT_EQ(read_file(dir.file("out.txt")), expected) << which;
    EXPECT_EQ(read_file(dir.file("in.txt")), table) << which;
  }
}
#endif

// The console's pipe has no reader, so every console write fails; the conversion must still finish
// with status 0 and the full output.
TEST_F(CommandLine, ConsoleThatGoesAwayDoesNotStopTheConversion) {
#ifdef _WIN32
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
  ::CloseHandle(read_end);  // nobody will ever read the console
  const ToolRun run = run_tool(dir, {"in.txt", "out.txt"}, {.stdout_handle = write_end});
  ::CloseHandle(write_end);
#else
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody will ever read the console
  const ToolRun run = run_tool(dir, {"in.txt", "out.txt"}, {.stdout_handle = fds[1]});
  ::close(fds[1]);
#endif
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file("out.txt")), kSmallTableConverted);
  expect_input_unchanged();
}

TEST_F(CommandLine, LongFileNamesAreHeldAndPrintedInFull) {
  // The input's path is 120 + 1 + 150 + 4 = 275 characters, longer than any short fixed-size name
  // buffer would hold.
  std::string folder = std::string(120, 'd');
  std::filesystem::create_directory(path_from_utf8(dir.file(folder)));
  const std::string input = folder + "/" + std::string(150, 'i') + ".txt";
  const std::string output = folder + "/" + std::string(150, 'o') + ".txt";
  write_file(dir.file(input), kSmallTable);
  ToolRun run = run_tool(dir, {input, output});
  EXPECT_EQ(run.status, 0);
  const std::string converted = read_file(dir.file(output));
  // The title line starts with the 21 characters "specific_runoff_from_" and then the input name
  // as given, so this prefix checks that the whole name reached the output.
  EXPECT_EQ(converted.substr(0, 21 + input.size()), "specific_runoff_from_" + input);
  run = run_tool(dir, {input + ".missing", output});
  // A long name in a failure message is printed on the console in full too.
  EXPECT_EQ(run.console, crlf(kBanner + "error opening file " + input + ".missing\n"));
}

TEST_F(CommandLine, HeadRowsOfZeroAreAnnounced) {
  // No header is written, no area read, and the record loop stops at once on the
  // title line.
  const std::string stop =
      "floveran: in.txt: area 0 for 2 columns: 1 to 2 (line 2 is not read with fewer than 2 head rows); their "
      "values become 1.#INF, -1.#INF or -1.#IND\n"
      "floveran: in.txt:1: stopped at \"T\", which is not a date of four whole numbers; 0 records converted, "
      "7 lines not converted\n";
  // "word" is read by atoi as 0, so both cases give the same stop; the word case adds only the
  // diagnostic of argument 3.
  const struct {
    const char* head_rows;
    std::string errors;
  } cases[] = {
      {"0", stop},
      {"word", "floveran: argument 3 (head rows) \"word\" is not wholly a number; read as 0\n" + stop},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool(dir, {"in.txt", "out.txt", c.head_rows});
    EXPECT_EQ(run.status, 0) << c.head_rows;
    // With no head rows the loop stops at the title line and writes nothing, yet the run ends with
    // "fertig" and status 0: a stop at a word is told on standard error, not as a failure.
    EXPECT_EQ(run.console, crlf(kBanner + "0 head rows..\n\n2 columns \nfertig..\n")) << c.head_rows;
    EXPECT_EQ(read_file(dir.file("out.txt")), "") << c.head_rows;
    EXPECT_EQ(run.errors, c.errors) << c.head_rows;
  }
}

// 0, a negative value and a word read as 0 all fall back to one hour, so the output equals that of
// a run with the default time step.
TEST_F(CommandLine, TimestepNotAboveZeroIsOneHour) {
  const struct {
    const char* timestep;
    const char* errors;
  } cases[] = {
      {"0", "floveran: argument 5 (time step in hours) \"0\" is not above 0; 1 is used\n"},
      {"-1", "floveran: argument 5 (time step in hours) \"-1\" is not above 0; 1 is used\n"},
      {"word",
       "floveran: argument 5 (time step in hours) \"word\" is not wholly a number; read as 0, which is not "
       "above 0, so 1 is used\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool(dir, {"in.txt", "out.txt", "5", "2", c.timestep});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(dir.file("out.txt")), kSmallTableConverted) << c.timestep;
    EXPECT_EQ(run.errors, c.errors);
  }
}

// For a value v at area 100 and one hour, method 1 gives v * 3.6 / 100 and any other method (100 /
// 3.6) * v, so 0.36 and 277.7778 both come from v = 10.
TEST_F(CommandLine, OnlyAMethodReadAsOneConvertsIntoMillimetres) {
  const struct {
    const char* method;
    const char* first_value;
    const char* errors;
  } cases[] = {
      {"1", "0.36", ""},
      {"1x", "0.36",
       "floveran: argument 6 (method) \"1x\" is not wholly a number; read as 1, which converts m3/s into mm "
       "per time step\n"},
      {"2", "277.7778", ""},
      {"0", "277.7778",
       "floveran: argument 6 (method) \"0\" is neither 1 nor 2; it converts mm per time step into m3/s\n"},
      {"11", "277.7778",
       "floveran: argument 6 (method) \"11\" is neither 1 nor 2; it converts mm per time step into m3/s\n"},
      {"word", "277.7778",
       "floveran: argument 6 (method) \"word\" is not wholly a number; read as 0, which converts mm per time "
       "step into m3/s\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool(dir, {"in.txt", "out.txt", "5", "2", "1", c.method});
    EXPECT_EQ(run.status, 0);
    const std::string out = read_file(dir.file("out.txt"));
    // Only the first record's row is looked for, with the tab after it so that a longer number
    // starting with the same digits does not match.
    EXPECT_NE(out.find(std::string("2000\t1\t1\t1\t") + c.first_value + "\t"), std::string::npos) << c.method << "\n"
                                                                                                  << out;
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST_F(CommandLine, FourthArgumentCountsOnlyWhenExactlyFourAreGiven) {
  // With exactly four arguments the fourth sets one column, although the area line holds two
  // areas.
  ToolRun run = run_tool(dir, {"in.txt", "out.txt", "5", "1"});
  EXPECT_EQ(run.console, crlf(kBanner + "1 columns 100.0\t50.0\n\n\nmonth 1/2000 .fertig..\n"));
  EXPECT_NE(read_file(dir.file("out.txt")).find("2000\t1\t1\t2\t0.45\r\n"), std::string::npos);
  EXPECT_EQ(run.errors, "");
  const std::string not_used =
      "floveran: argument 4 (columns) \"1\" is not used when more than four arguments are given; the columns were "
      "counted: 2; to give both, put --columns 1 in front of the file names\n";
  // With five or six arguments the fourth is not used, the columns are counted as 2, and standard
  // error says how to give both.
  run = run_tool(dir, {"in.txt", "out.txt", "5", "1", "1"});
  EXPECT_EQ(run.console, kSmallTableConsole);
  EXPECT_EQ(run.errors, not_used);
  run = run_tool(dir, {"in.txt", "out.txt", "5", "1", "1", "1"});
  EXPECT_EQ(run.console, kSmallTableConsole);
  EXPECT_EQ(run.errors, not_used);
  // 0 and the count itself say nothing that is not so.
  for (const char* count : {"0", "2", "word"}) {
    run = run_tool(dir, {"in.txt", "out.txt", "5", count, "1"});
    EXPECT_EQ(run.console, kSmallTableConsole) << count;
    EXPECT_EQ(run.errors, "") << count;
  }
}

TEST_F(CommandLine, ArgumentsBeyondTheSixthAreIgnored) {
  // Arguments beyond the sixth change neither the status nor a byte of the output.
  const ToolRun run = run_tool(dir, {"in.txt", "out.txt", "5", "2", "1", "1", "extra", "more"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file("out.txt")), kSmallTableConverted);
}

// Input that cannot be repositioned reads exactly like the same bytes in a file.
TEST_F(CommandLine, PipeAsInputConvertsLikeAFile) {
#ifdef _WIN32
  // Windows has no name for standard input; a named pipe is read by its name.
  NamedPipeWriter pipe;
  ASSERT_TRUE(pipe.ready());
  std::thread feeder([&pipe] { pipe.feed(kSmallTable); });
  const ToolRun run = run_tool(dir, {pipe.name(), "out.txt"});
  feeder.join();
  EXPECT_EQ(run.status, 0);
  std::string expected = kSmallTableConverted;
  // Offset 21 is the length of "specific_runoff_from_" and 6 that of "in.txt": the title line
  // names the pipe instead of the file.
  expected.replace(21, 6, pipe.name());
  EXPECT_EQ(read_file(dir.file("out.txt")), expected);
#else
  // Standard input is the table file here; the pipeline below gives a real pipe, which cannot be
  // repositioned.
  const ToolRun run = run_tool(dir, {"/dev/stdin", "out.txt"}, {.stdin_file = dir.file("in.txt")});
  EXPECT_EQ(run.status, 0);
  std::string expected = kSmallTableConverted;
  expected.replace(21, 6, "/dev/stdin");
  EXPECT_EQ(read_file(dir.file("out.txt")), expected);

  const std::string command =
      "cd '" + dir.name() + "' && cat in.txt | '" + FLOVERAN_BINARY + "' /dev/stdin piped.txt > /dev/null";
  // std::system gives 0 only when the shell's command ended with status 0, that of the tool as the
  // last command of the pipeline.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(dir.file("piped.txt")), expected);
#endif
}

// Arguments reach the tool as they were given, whatever blanks, quotes and
// backslashes they hold (on Windows they pass through one quoted command line).
// Standard error shows each name quoted, with quotes, backslashes and tabs escaped.
TEST_F(CommandLine, ArgumentsArriveAsGiven) {
  const struct {
    std::string input;
    std::string shown;
  } cases[] = {{"no such table.txt", "no such table.txt"},
               {"say \"no\".txt", "say \\\"no\\\".txt"},
               {"trailing\\", "trailing\\\\"},
               {"in\\\"side\\\\\" x", "in\\\\\\\"side\\\\\\\\\\\" x"},
               {"\t tab and blank ", "\\t tab and blank "}};
  for (const auto& c : cases) {
    const ToolRun run = run_tool(dir, {c.input, "out.txt"});
    EXPECT_EQ(run.status, 2) << c.input;
    // The console prints the name as given, unescaped; only standard error escapes it.
    EXPECT_EQ(run.console, crlf(kBanner + "error opening file " + c.input + "\n")) << c.input;
    EXPECT_TRUE(has_system_reason(
        run.errors, "floveran: cannot open the input \"" + c.shown + "\": ", "No such file or directory"));
  }
}

// Names with letters beyond ASCII, given as UTF-8 (on Windows through the UTF-16
// command line), open as input and as output, in a folder whose name has a blank,
// and come back as the same UTF-8 bytes in the title line and on the console; on
// standard error, which holds printable ASCII only, as those bytes written \xHH.
TEST_F(CommandLine, NamesWithLettersBeyondAsciiOpenAndPrintInUtf8) {
  const std::string input = "Abfl\xc3\xbcsse_\xc3\xa4\xc3\xb8\xc3\x9f.txt";  // Abflüsse_äøß.txt
  const std::string output = "Spende_\xc3\xb8\xc3\x9f\xc3\xa4.txt";          // Spende_øßä.txt
  const std::string folder =
      "Gro\xc3\x9f"
      "e \xc3\x98re";  // "Große Øre"
  std::filesystem::create_directory(path_from_utf8(dir.file(folder)));
  write_file(dir.file(folder + "/" + input), kSmallTable);
  // Both names lie in a folder whose name holds a blank and letters beyond ASCII; the run must
  // match the plain-ASCII reference console.
  const ToolRun run = run_tool(dir, {folder + "/" + input, folder + "/" + output});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console, kSmallTableConsole);
  std::string expected = kSmallTableConverted;
  // The title line holds the input name as given, folder included, in place of "in.txt".
  expected.replace(21, 6, folder + "/" + input);
  EXPECT_EQ(read_file(dir.file(folder + "/" + output)), expected);

  // The console gets the raw UTF-8 bytes of a missing name, while standard error shows each byte
  // beyond ASCII as \xHH.
  const ToolRun missing = run_tool(dir, {"fehlt_\xc3\xa4.txt", output});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.console, crlf(kBanner + "error opening file fehlt_\xc3\xa4.txt\n"));
  EXPECT_TRUE(has_system_reason(
      missing.errors, "floveran: cannot open the input \"fehlt_\\xc3\\xa4.txt\": ", "No such file or directory"));
  const ToolRun unwritable = run_tool(dir, {folder + "/" + input, "nirgends_\xc3\xb8/" + output});
  EXPECT_EQ(unwritable.status, 3);
  EXPECT_EQ(unwritable.console, crlf(kBanner + "error opening file nirgends_\xc3\xb8/" + output + "\n"));
  EXPECT_TRUE(has_system_reason(unwritable.errors,
                                "floveran: cannot open the output \"nirgends_\\xc3\\xb8/Spende_\\xc3\\xb8\\xc3\\x9f"
                                "\\xc3\\xa4.txt\": ",
                                "No such file or directory"));

  // A reason of the tool's own, with the name in it.
  write_file(dir.file(folder + "/" + input), "T\n");
  // A one-line table is refused with a reason of the tool's own, status 2, and the name in \xHH
  // form.
  const ToolRun rejected = run_tool(dir, {folder + "/" + input, folder + "/" + output});
  EXPECT_EQ(rejected.status, 2);
  EXPECT_EQ(rejected.errors,
            "floveran: cannot read the input \"Gro\\xc3\\x9fe \\xc3\\x98re/Abfl\\xc3\\xbcsse_\\xc3\\xa4"
            "\\xc3\\xb8\\xc3\\x9f.txt\": line 2 is missing\n");
  // The output left by the first successful run is still there unchanged, so a rejected input does
  // not reach the output.
  EXPECT_EQ(read_file(dir.file(folder + "/" + output)), expected) << "the old output stays";
}

}  // namespace
}  // namespace floveran::testing
