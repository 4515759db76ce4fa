// The replacement on Windows, as another program meets it: while it is written
// only the user may open it, it takes the access rules of the output it replaces
// before it takes its name, and a program that holds it open for a moment (as a
// virus scanner or an indexer does with a file just written) delays the move
// into place instead of failing the run. The test plays that program: it watches
// the folder for the hidden file, opens it without letting it be deleted or
// renamed, and lets it go after a while.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "e2e/run_tool.h"

#ifdef _WIN32
#include <aclapi.h>
#include <sddl.h>
#endif

namespace floveran::testing {
namespace {

#ifdef _WIN32

// The access rules (DACL) of a file in their string form, or "" when they cannot
// be read.
std::string access_rules(const std::string& name) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring wide = path_from_utf8(name).wstring();
  if (::GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return "";
  }
  wchar_t* text = nullptr;
  std::string rules;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
    rules = utf8_from_path(std::filesystem::path(std::wstring(text)));
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return rules;
}

// What the test saw of the hidden file while it held it.
struct Held {
  bool opened = false;
  std::string rules;  // its access rules then
};

// Waits for the hidden file beside out.txt, opens it for reading (sharing
// reading and writing, not deletion), and holds it for `hold`.
Held hold_replacement(const TempDir& dir, std::chrono::milliseconds hold) {
  Held held;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    for (const std::string& name : folder_contents(dir.path)) {
      if (!name.starts_with(".out.txt.floveran-")) continue;
      const HANDLE file = ::CreateFileW(path_from_utf8(dir.file(name)).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      held.opened = true;
      held.rules = access_rules(dir.file(name));
      std::this_thread::sleep_for(hold);
      ::CloseHandle(file);
      return held;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return held;
}

// A table large enough that its conversion lasts while the test finds the file.
const std::string& large_table() {
  static const std::string table = [] {
    std::string text = "T\nYY\tMM\tDD\tHH\t100.0\t50.0\nh3\nh4\nh5\n";
    for (int day = 1; day <= 28; ++day) {
      for (int hour = 1; hour <= 24; ++hour) {
        for (int repeat = 0; repeat < 150; ++repeat) {
          text += "2000\t1\t" + std::to_string(day) + "\t" + std::to_string(hour) + "\t10.5\t3.25\n";
        }
      }
    }
    return text;
  }();
  return table;
}

#endif

// Held for half a second: the run waits, says so, and succeeds; while it was
// written only the user could open it, and then it took the old output's rules.
TEST(WindowsReplacement, HeldByAnotherProgramTakesItsNameWhenLetGo) {
#ifndef _WIN32
  GTEST_SKIP() << "Windows only: MoveFileExW and its sharing errors";
#else
  TempDir dir;
  write_file(dir.file("in.txt"), large_table());
  write_file(dir.file("out.txt"), "the old output\n");
  const std::string old_rules = access_rules(dir.file("out.txt"));
  ASSERT_NE(old_rules, "");
  const StartedTool tool = start_tool(dir, {"in.txt", "out.txt"});
  const Held held = hold_replacement(dir, std::chrono::milliseconds(500));
  const ToolRun run = finish_tool(tool);
  ASSERT_TRUE(held.opened) << "the hidden file was not seen";
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_match(
      run.errors, std::regex("floveran: \"out\\.txt\" was held by another program; the table took its name after "
                             "[0-9]+ more tr(y|ies) over [0-9]+ ms\n")))
      << run.errors;
  EXPECT_TRUE(read_file(dir.file("out.txt")).starts_with("specific_runoff_from_in.txt"));
  EXPECT_EQ(folder_contents(dir.path), (std::vector<std::string>{"in.txt", "out.txt"}));
  // Only the user, while it was written: a rule for the user's account alone
  // (Windows, D:P for protected), or, under Wine, which keeps the rules as the
  // file's mode, rules for the owner and the system, and none for others.
  EXPECT_TRUE(std::regex_match(held.rules, std::regex("D:P?(\\(A;;FA;;;(SY|S-1-5-21-[0-9-]+)\\))+"))) << held.rules;
  EXPECT_EQ(access_rules(dir.file("out.txt")), old_rules);
#endif
}

// Held for longer than the tool waits (about two seconds): status 3, the old
// output as it was. The new file, still held when the tool removes it, stays.
TEST(WindowsReplacement, HeldTooLongFailsTheRunAndKeepsTheOldOutput) {
#ifndef _WIN32
  GTEST_SKIP() << "Windows only: MoveFileExW and its sharing errors";
#else
  TempDir dir;
  write_file(dir.file("in.txt"), large_table());
  write_file(dir.file("out.txt"), "the old output\n");
  const StartedTool tool = start_tool(dir, {"in.txt", "out.txt"});
  const auto started = std::chrono::steady_clock::now();
  const Held held = hold_replacement(dir, std::chrono::milliseconds(4000));
  const ToolRun run = finish_tool(tool);
  ASSERT_TRUE(held.opened) << "the hidden file was not seen";
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.console.ends_with(crlf(".error writing file out.txt\n")))
      << run.console.substr(run.console.size() > 80 ? run.console.size() - 80 : 0);
  EXPECT_TRUE(std::regex_match(
      run.errors,
      std::regex("floveran: \"out\\.txt\" was held by another program and did not let the table take its name in "
                 "[0-9]+ more tries over (2[0-9]{3}|3[0-9]{3}) ms\nfloveran: cannot write the output \"out\\.txt\": "
                 "[^\n]+\n")))
      << run.errors;
  EXPECT_EQ(read_file(dir.file("out.txt")), "the old output\n");
#endif
}

// A new output takes the rules a file newly created in its folder gets.
TEST(WindowsReplacement, NewOutputTakesTheRulesOfANewFile) {
#ifndef _WIN32
  GTEST_SKIP() << "Windows only: access rules";
#else
  TempDir dir;
  write_file(dir.file("in.txt"), kSmallTable);
  write_file(dir.file("fresh.txt"), "");
  const ToolRun run = run_tool(dir, {"in.txt", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(access_rules(dir.file("out.txt")), access_rules(dir.file("fresh.txt")));
#endif
}

}  // namespace
}  // namespace floveran::testing
