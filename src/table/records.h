// The record loop: converts the records one by one and shows the progress on the
// console, a month line at the first time step of each month and a dot at the
// first time step of each day. It ends at the first record that cannot be read,
// with the console as quiet as ever, and early when the output fails (the
// output's error then tells). Standard error gets each record that ran over its
// line end into a later line (standard error says "read on into"), and where the
// loop stopped when input other than white space was left.
//
// convert_records_until returns whenever the loop meets something to tell, so that
// the same loop serves the run's own streams and a part of the input in memory
// (parallel_records.h), where anything to tell means that part is left to the
// run's own loop.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "streams/fields.h"
#include "table/run_state.h"

namespace floveran {

// Where a record that showed a progress mark began in an output kept in memory,
// and the console's length behind its mark.
struct MarkPlace {
  std::size_t output_at = 0;
  std::size_t console_end = 0;
};

// The streams a call of the loop works on, and the areas (areas[c] for column c).
struct RecordStreams {
  TextInput& input;
  TextOutput& output;
  TextOutput& console;  // the progress marks
  const std::vector<double>& areas;
  std::vector<MarkPlace>* marks = nullptr;  // when set, each mark's place is noted
  RecordAccount* account = nullptr;         // when set, each record is noted there (one thread only)
};

// What the loop found on its way, kept across its calls and reported when it ends.
struct RecordLoopState {
  std::int64_t records = 0;  // rows written, in full or in part
  bool stopped = false;      // a scan failed: `stop` says where
  RecordStop stop;
  ValueFailures failed_values;        // of the record in which a value failed: how many, ...
  std::int64_t record_line = 0;       // ... the line it began on ...
  std::int64_t last_line = 0;         // ... and the line its reading ended on
  std::int64_t ran_over_from = 0;     // the record that ran over its line end, for which the
  std::int64_t ran_over_to = 0;       // loop returned: the line it began on and the line it ended on
  std::int64_t last_record_line = 0;  // the line the last record written ended on
  RecordFindings findings;            // what the records converted hold that is told at the end
  // Of the record being read: its fields whose text went on, noted once the record
  // is read whole (a record in which a scan fails is told by the loop's stop).
  std::vector<FieldGoingOn> date_going_on;
  std::vector<TextGoingOn> pending;
};

// Why convert_records_until returned.
enum class LoopStop {
  input_ended,      // the end of the input where a record would begin: nothing to tell
  record_ran_over,  // a record ran over its line end into a later line (ran_over_from
                    // and ran_over_to); the rest of that line is still to be skipped
  scan_failed,      // a scan failed: the state says where; the loop is over
  output_failed,    // the output's error tells; the loop is over
  paused,           // where a record may begin, the input having been read to the pause
};

inline constexpr std::uint64_t kNoPause = std::numeric_limits<std::uint64_t>::max();

// Converts records from the input's position on, counting them in `loop`, until
// one of the ends above; it pauses in front of a record once the file has been
// read to `pause_at` bytes or more (input_bytes_read). The kernels are those of
// the active table (kernel_table.h), read once per call.
LoopStop convert_records_until(const RecordStreams& streams, const RunSettings& settings, RecordLoopState& loop,
                               std::uint64_t pause_at = kNoPause);

// The record loop of a run, from the first record to its end reports. Tables of a
// few megabytes or more are converted by several threads when settings.threads
// is above 1 (parallel_records.h), with the same bytes as one.
void convert_records(RunState& state, const RunSettings& settings);

}  // namespace floveran
