// The command line: options by name in front of the positional arguments of the
// legacy form, which keep their rules exactly.
//
//   floveran [OPTIONS] INPUT OUTPUT [HEAD_ROWS [COLUMNS [TIMESTEP [METHOD]]]]
//
// Options are the leading arguments that begin with "--" ("--" ends them; a name
// such as -5.txt stays a name); each takes its value as the next argument or
// behind "=". Their values are checked strictly, where the positions keep the
// lenient readings of atoi and atof. A setting given both ways, an unknown option,
// a value that is not wholly valid, or an option behind the file names refuses
// the whole command line before any file is opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table/run_state.h"

namespace floveran {

struct CommandLine {
  bool help = false;                          // --help (or -h alone)
  bool version = false;                       // --version
  std::vector<std::string_view> positionals;  // INPUT, OUTPUT, then the legacy numbers
  RunSettings settings;                       // from both, when not refused
  std::string refusal;                        // why the command line is refused (status 1), or ""
};

CommandLine read_command_line(int argument_count, const char* const* arguments);

// A time step as --timestep takes it: a plain decimal number of hours, or with a
// unit: "15min", "0.25h", "1d". False for any other text and for a step not above 0.
bool read_timestep(std::string_view text, double& hours);

}  // namespace floveran
