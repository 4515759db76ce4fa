// The forms of --timestep, and how options and positions make one RunSettings.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace floveran {
namespace {

// Each text is either read as a positive count of hours or refused: "15min" gives 15/60 = 0.25 and
// "1d" gives 24, while zero, signs, exponents, capital units, blanks and a second unit are all
// refused.
TEST(Timestep, PlainHoursAndUnits) {
  const struct {
    const char* text;
    bool valid;
    double hours;
  } cases[] = {
      {"24", true, 24.0},    {"0.25", true, 0.25},  {".5", true, 0.5},
      {"1.", true, 1.0},     {"15min", true, 0.25}, {"10min", true, 10.0 / 60.0},
      {"0.25h", true, 0.25}, {"1h", true, 1.0},     {"1d", true, 24.0},
      {"0.5d", true, 12.0},  {"", false, 0},        {"h", false, 0},
      {"min", false, 0},     {".", false, 0},       {"0", false, 0},
      {"0min", false, 0},    {"-1", false, 0},      {"+1", false, 0},
      {"1e3", false, 0},     {"1d3", false, 0},     {"1,5", false, 0},
      {"1D", false, 0},      {"1H", false, 0},      {"1 h", false, 0},
      {" 1", false, 0},      {"1dd", false, 0},     {"1.2.3", false, 0},
      {"inf", false, 0},
  };
  for (const auto& c : cases) {
    double hours = -1.0;
    EXPECT_EQ(read_timestep(c.text, hours), c.valid) << c.text;
    if (c.valid) {
      // Comparing the bits demands the exact double, so "10min" must give the same value as 10.0 /
      // 60.0, not one a rounding step away.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(hours), std::bit_cast<std::uint64_t>(c.hours)) << c.text;
    }
  }
}

// The list holds no program name: its first element is read as the first argument.
CommandLine read(std::vector<const char*> arguments) {
  return read_command_line(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLineOptions, MakeOneSettingsWithThePositions) {
  // Options may stand before the positions; "--timestep=1d" gives 24 hours, and "4" in third place
  // sets the head rows.
  const CommandLine both = read({"--columns", "3", "--timestep=1d", "--strict", "in.txt", "out.txt", "4"});
  ASSERT_EQ(both.refusal, "");
  EXPECT_EQ(both.settings.input_name, "in.txt");
  EXPECT_EQ(both.settings.output_name, "out.txt");
  EXPECT_EQ(both.settings.head_rows, 4);
  EXPECT_TRUE(both.settings.column_count_given);
  EXPECT_EQ(both.settings.column_count, 3);
  EXPECT_EQ(both.settings.timestep_hours, 24.0);
  EXPECT_EQ(both.settings.method, 1);
  EXPECT_TRUE(both.settings.strict);
  EXPECT_FALSE(both.settings.check);
  // The legacy positions alone, with their lenient readings.
  const CommandLine legacy = read({"in.txt", "out.txt", "5", "3", "24"});
  EXPECT_EQ(legacy.refusal, "");
  EXPECT_FALSE(legacy.settings.column_count_given) << "a count is used only when exactly four are given";
  EXPECT_EQ(legacy.settings.timestep_hours, 24.0);
  // A name that begins with one dash is a name; "--" ends the options.
  EXPECT_EQ(read({"-5.txt", "out.txt"}).settings.input_name, "-5.txt");
  // After "--", "--strict" is taken as the input name, not as the option.
  EXPECT_EQ(read({"--", "--strict", "out.txt"}).settings.input_name, "--strict");
  // "--help" still sets help when "--version" stands before it.
  EXPECT_TRUE(read({"--version", "--help"}).help);
}

}  // namespace
}  // namespace floveran
