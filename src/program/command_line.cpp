// Options first, then the positions read as they always were, then the options
// laid over them; a conflict between the two refuses the command line.
#include "program/command_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "numbers/scan.h"
#include "program/settings.h"

namespace floveran {
namespace {

// False for an empty text, so "" is never read as a number.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of digits alone within [least, most].
std::optional<std::int64_t> read_count(std::string_view text, std::int64_t least, std::int64_t most) {
  // Refusing more than 18 digits keeps the loop below from overflowing, since 18 nines stay under
  // the int64 maximum; leading zeros pass, so "007" reads as 7.
  if (!all_digits(text) || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  if (value < least || value > most) return std::nullopt;
  return value;
}

std::string quoted_value(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Each optional stays empty unless its option was given, so the positional value or the default of
// read_settings holds.
struct Options {
  std::optional<std::int32_t> head_rows;
  std::optional<std::int32_t> columns;
  std::optional<double> timestep_hours;
  std::optional<std::int32_t> method;
  bool strict = false;
  bool check = false;
};

// One option with its value; "" when it is taken, else why it is refused.
std::string take_option(std::string_view name, std::string_view value, Options& options) {
  if (name == "--head-rows") {
    const auto count = read_count(value, 0, std::numeric_limits<std::int32_t>::max());
    if (!count) return "--head-rows " + quoted_value(value) + ": give the header lines as a whole number, 0 or more";
    options.head_rows = static_cast<std::int32_t>(*count);
  } else if (name == "--columns") {
    const auto count = read_count(value, 1, kMaxColumns);
    if (!count) {
      return "--columns " + quoted_value(value) + ": give the gauge columns as a whole number from 1 to " +
             std::to_string(kMaxColumns);
    }
    options.columns = static_cast<std::int32_t>(*count);
  } else if (name == "--timestep") {
    double hours = 0.0;
    if (!read_timestep(value, hours)) {
      return "--timestep " + quoted_value(value) +
             ": give the time step above 0 in hours (24, 0.25) or with a unit: 15min, 1h, 1d";
    }
    options.timestep_hours = hours;
  } else if (name == "--method") {
    // The method takes a name or the digit of the legacy form, and only 1 or 2.
    if (value == "to-mm" || value == "1") {
      options.method = 1;
    } else if (value == "to-m3s" || value == "2") {
      options.method = 2;
    } else {
      return "--method " + quoted_value(value) +
             ": give to-mm (m3/s into mm per time step, or 1) or to-m3s (back, or 2)";
    }
  }
  return "";
}

// Must name exactly the options take_option handles; any other name is refused as an unknown
// option.
bool takes_value(std::string_view name) {
  return name == "--head-rows" || name == "--columns" || name == "--timestep" || name == "--method";
}

}  // namespace

bool read_timestep(std::string_view text, double& hours) {
  // The sign of scale picks the operation: positive divides by it, negative multiplies by its
  // magnitude, so "15min" gives 15 / 60 = 0.25 hours and "1d" gives 1 * 24 = 24.
  double scale = 1.0;
  if (text.ends_with("min")) {
    scale = 60.0;  // minutes: divided by 60
    text.remove_suffix(3);
  } else if (text.ends_with("h")) {
    text.remove_suffix(1);
  } else if (text.ends_with("d")) {
    scale = -24.0;  // days: multiplied by 24
    text.remove_suffix(1);
  }
  // Only digits with at most one point pass: ".5" and "5." are taken, "." and "" are not, and
  // "1.2.3" fails because its fraction "2.3" holds a point; signs and exponents fail too.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const bool digits_only = (whole.empty() || all_digits(whole)) && (fraction.empty() || all_digits(fraction));
  if (!digits_only || whole.size() + fraction.size() == 0) return false;
  const double number = floveran::atof(text);
  hours = scale > 0.0 ? number / scale : number * -scale;
  // Rejects "0" and "0min", and a digit string so long that it reads as infinity.
  return hours > 0.0 && hours < std::numeric_limits<double>::infinity();
}

CommandLine read_command_line(int argument_count, const char* const* arguments) {
  CommandLine line;
  Options options;
  int i = 0;
  // Scanning stops at the first argument not starting with "--", so "-h" or "-5.txt" becomes a
  // positional.
  for (; i < argument_count; ++i) {
    const std::string_view argument = arguments[i];
    if (!argument.starts_with("--")) break;
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument == "--help") {
      line.help = true;
      continue;
    }
    if (argument == "--version") {
      line.version = true;
      continue;
    }
    if (argument == "--strict" || argument == "--check") {
      (argument == "--strict" ? options.strict : options.check) = true;
      continue;
    }
    // Accepts both "--columns=3" and "--columns 3"; "--help=x" has the name "--help", which takes
    // no value, and is refused as unknown.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (!takes_value(name)) {
      line.refusal = "unknown option " + quoted_value(argument) +
                     "; the options are --head-rows, --columns, --timestep, --method, --strict, --check, "
                     "--help and --version";
      return line;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argument_count) {
      // The next argument is taken as the value even when it begins with "--"; "--columns
      // --strict" is then refused by read_count.
      value = arguments[++i];
    } else {
      line.refusal = std::string(name) + " needs a value";
      return line;
    }
    if (std::string refused = take_option(name, value, options); !refused.empty()) {
      line.refusal = std::move(refused);
      return line;
    }
  }
  for (; i < argument_count; ++i) line.positionals.emplace_back(arguments[i]);
  // Only the four legacy number positions are checked, so an option misplaced behind the file
  // names is refused instead of read as a number.
  for (std::size_t place = 2; place < line.positionals.size() && place < 6; ++place) {
    if (line.positionals[place].starts_with("--")) {
      line.refusal = quoted_value(line.positionals[place]) + ": options come before the file names";
      return line;
    }
  }

  std::vector<const char*> positional_texts;
  // Each view was made from an argv string, so data() still points at a terminated C string for
  // read_settings.
  for (const std::string_view text : line.positionals) positional_texts.push_back(text.data());
  const int count = static_cast<int>(positional_texts.size());
  RunSettings settings = read_settings(count, positional_texts.data());
  // HEAD_ROWS counts as given whenever a third positional exists, even "0".
  settings.head_rows_given = count >= 3;
  const auto given_twice = [&](std::string_view option, int position) {
    line.refusal = std::string(option) + " and argument " + std::to_string(position) + " both set it: give it one way";
  };
  if (options.head_rows) {
    if (count >= 3) {
      given_twice("--head-rows", 3);
      return line;
    }
    settings.head_rows = *options.head_rows;
    settings.head_rows_given = true;
  }
  if (options.columns) {
    // A positional COLUMNS of "0" is not a conflict, so "--columns 3 in out 5 0" is accepted with
    // 3 columns.
    if (count >= 4 && line.positionals[3] != "0") {
      given_twice("--columns", 4);
      return line;
    }
    settings.column_count_given = true;
    settings.column_count = *options.columns;
  }
  if (options.timestep_hours) {
    if (count >= 5) {
      given_twice("--timestep", 5);
      return line;
    }
    settings.timestep_hours = *options.timestep_hours;
  }
  if (options.method) {
    if (count >= 6) {
      given_twice("--method", 6);
      return line;
    }
    settings.method = *options.method;
  }
  // Strict and check come only from options; no position sets them.
  settings.strict = options.strict;
  settings.check = options.check;
  line.settings = std::move(settings);
  return line;
}

}  // namespace floveran
