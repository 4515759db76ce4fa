// The exit statuses of the tool, which calling scripts rely on.
#pragma once

namespace floveran {

inline constexpr int kStatusDone = 0;          // also when a malformed record ended the loop
inline constexpr int kStatusUsage = 1;         // no argument, an input name alone, a refused option
inline constexpr int kStatusInputFailed = 2;   // input not opened or read, line 2 bad, no memory
inline constexpr int kStatusOutputFailed = 3;  // output not opened or written
inline constexpr int kStatusStrictFailed = 4;  // --strict, and the table or the arguments had findings

}  // namespace floveran
