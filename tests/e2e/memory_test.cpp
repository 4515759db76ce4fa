// Memory: what the tool keeps of its input, and what happens when memory runs
// out. An input that cannot be read twice (a device, a pipe) is kept only up to
// its limit, so an endless first line fails instead of growing; a line or a value
// that does not fit ends the run with status 2, its line named and nothing left
// behind; and threads give way to the memory at hand with the bytes of one.
//
// The runs under a limit of address space (ulimit -v) go through the shell, with
// real pipes; they are left out of the sanitizer builds, whose runtimes reserve
// terabytes of address space, and out of Windows, which has no such limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/run_tool.h"

namespace floveran::testing {
namespace {

#ifndef _WIN32

const std::string kOldOutput = "the old output\n";

struct ShellRun {
  int status = -1;
  std::string console;
  std::string errors;
};

// `<feed> | floveran <input> out.txt` (or without the pipe) in `dir`, in a shell
// whose address space is limited to `kilobytes` (0: none), with `threads`.
ShellRun run_in_shell(const TempDir& dir, const std::string& feed, const std::string& input, std::uint64_t kilobytes,
                      int threads) {
  const std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + "; " : "";
  const std::string tool = "(" + limit + "FLOVERAN_THREADS=" + std::to_string(threads) + " exec '" + FLOVERAN_BINARY +
                           "' " + input + " out.txt)";
  const std::string command = "cd '" + dir.path.string() + "' && " + (feed.empty() ? "" : feed + " | ") + tool +
                              " > .console 2> .errors; echo $? > .status";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  ShellRun run{std::stoi(read_file(dir.file(".status"))), read_file(dir.file(".console")),
               read_file(dir.file(".errors"))};
  for (const char* name : {".console", ".errors", ".status"}) std::filesystem::remove(dir.file(name));
  return run;
}

#endif

// An input that cannot be read twice keeps what it has read until line 2 ends,
// for reading it again: an endless line 1 (a device of NUL bytes, a pipe whose
// lines end in CR alone) ends the run at the limit instead of filling memory.
TEST(Memory, RecordingOfAnInputThatCannotBeReadTwiceIsBounded) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/zero, and its pipes are fed by the test itself (threads_test.cpp)";
#else
  const std::string reason =
      ": more than 64 MiB read before line 2 ended; of an input that cannot be read twice (a pipe) no more is kept "
      "for reading its first lines again\n";
  const struct {
    const char* name;
    std::string feed;
    std::string input;
    std::string errors;
  } cases[] = {
      {"the null bytes of /dev/zero", "", "/dev/zero",
       "floveran: cannot read the input \"/dev/zero\": line 1" + reason},
      {"a pipe of lines ending in CR alone", "yes T | tr '\\n' '\\r'", "-",
       "floveran: cannot read the input \"-\": line 1" + reason},
      {"a pipe with a line 2 of 70 MB", "{ echo T; head -c 70000000 /dev/zero | tr '\\0' 1; echo; }", "-",
       "floveran: cannot read the input \"-\": line 2" + reason},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir.file("out.txt"), kOldOutput);
#ifdef FLOVERAN_NO_ADDRESS_LIMITS
    const std::uint64_t kilobytes = 0;
#else
    const std::uint64_t kilobytes = 1024 * 1024;  // so that a recording without bounds fails
#endif
    const ShellRun run = run_in_shell(dir, c.feed, c.input, kilobytes, 1);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.console, crlf(kBanner + "error reading file " + c.input + "\n")) << c.name;
    EXPECT_EQ(run.errors, c.errors) << c.name;
    EXPECT_EQ(read_file(dir.file("out.txt")), kOldOutput) << c.name;
    EXPECT_EQ(folder_contents(dir.path), std::vector<std::string>{"out.txt"}) << c.name;
  }
#endif
}

// A line 2 or a value longer than the memory at hand: status 2, the line named,
// the old output as it was and no hidden file beside it; on one thread and on
// eight, from a file and through a pipe.
TEST(Memory, ItemThatDoesNotFitEndsTheRunCleanly) {
#if defined(_WIN32) || defined(FLOVERAN_NO_ADDRESS_LIMITS)
  GTEST_SKIP() << "needs a limit of address space (ulimit -v): not on Windows, nor under a sanitizer";
#else
  TempDir dir;
  const std::string records = "2000 1 1 1 10 20\n2000 1 1 2 10 20\n";
  // 100 MB under a limit of 48 MB.
  write_file(dir.file("long_line_2.txt"), "T\nYY\tMM\tDD\tHH\t" + std::string(100'000'000, '1') + "\nh3\nh4\nh5\n");
  write_file(dir.file("long_value.txt"),
             "T\nYY\tMM\tDD\tHH\t100\t50\nh3\nh4\nh5\n2000 1 1 2 " + std::string(100'000'000, '7') + " 20\n" + records);
  const struct {
    const char* file;
    std::string console;  // behind the banner, before the message
    int line;
  } cases[] = {
      {"long_line_2.txt", "", 2},
      {"long_value.txt", "2 columns \n", 6},
  };
  for (const auto& c : cases) {
    for (const bool through_pipe : {false, true}) {
      // A pipe keeps line 2 for reading it again: more than its limit fails so.
      if (through_pipe && c.line == 2) continue;
      for (const int threads : {1, 8}) {
        const std::string input = through_pipe ? "-" : c.file;
        const std::string name =
            std::string(c.file) + (through_pipe ? " through a pipe" : "") + ", " + std::to_string(threads) + " threads";
        write_file(dir.file("out.txt"), kOldOutput);
        const ShellRun run =
            run_in_shell(dir, through_pipe ? "cat " + std::string(c.file) : "", input, 48 * 1024, threads);
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.console, crlf(kBanner + c.console + "error reading file " + input + "\n")) << name;
        EXPECT_EQ(run.errors, "floveran: cannot read the input \"" + input + "\": line " + std::to_string(c.line) +
                                  " does not fit in the memory at hand (Cannot allocate memory)\n")
            << name;
        EXPECT_EQ(read_file(dir.file("out.txt")), kOldOutput) << name;
        EXPECT_EQ(folder_contents(dir.path), (std::vector<std::string>{"long_line_2.txt", "long_value.txt", "out.txt"}))
            << name;
      }
    }
  }
#endif
}

// Eight threads under limits at which one thread converts the table: each run
// gives the bytes of one thread, with fewer threads, or on one, where the memory
// is short; from a file and through a pipe.
TEST(Memory, ThreadsGiveWayToTheMemoryAtHand) {
#if defined(_WIN32) || defined(FLOVERAN_NO_ADDRESS_LIMITS)
  GTEST_SKIP() << "needs a limit of address space (ulimit -v): not on Windows, nor under a sanitizer";
#else
  TempDir dir;
  const std::string generate =
      std::string("'") + FLOVERAN_GENERATOR + "' 10 8 hourly lf 7 '" + dir.file("in.txt") + "' > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
  for (const bool through_pipe : {false, true}) {
    const std::string feed = through_pipe ? "cat in.txt" : "";
    const std::string input = through_pipe ? "-" : "in.txt";
    const ShellRun one = run_in_shell(dir, feed, input, 0, 1);
    ASSERT_EQ(one.status, 0);
    const std::string output = read_file(dir.file("out.txt"));
    for (const std::uint64_t megabytes : {16u, 20u, 24u, 32u, 48u, 80u}) {
      for (const int threads : {1, 8}) {
        std::filesystem::remove(dir.file("out.txt"));
        const std::string name =
            input + " under " + std::to_string(megabytes) + " MB, " + std::to_string(threads) + " threads";
        const ShellRun run = run_in_shell(dir, feed, input, megabytes * 1024, threads);
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.console, one.console) << name;
        EXPECT_EQ(run.errors, one.errors) << name;
        EXPECT_TRUE(read_file(dir.file("out.txt")) == output) << name;
        EXPECT_EQ(folder_contents(dir.path), (std::vector<std::string>{"in.txt", "out.txt"})) << name;
      }
    }
  }
#endif
}

}  // namespace
}  // namespace floveran::testing
