// The operating system's files, signals and processors, in one seam: opening by
// name, block reads and writes, repositioning, identity, error texts, replacement
// files that take a name only when complete, the end of the process on an
// interrupt, and the number of processors the process may use.
// Everything above it is the same on every platform; platform_posix.cpp
// implements it for POSIX systems, platform_windows.cpp for Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace floveran::platform {

// A file opened by this seam. Any integer the system hands out fits.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// An error as the system reports it (errno on POSIX, GetLastError on Windows); 0
// is no error.
using SystemError = int;

// The errors that this seam and the layers above it report of their own accord.
extern const SystemError kErrorNoSuchFile;   // opening a name that does not exist
extern const SystemError kErrorIsDirectory;  // opening a folder for reading
extern const SystemError kErrorNotSeekable;  // repositioning what cannot be
extern const SystemError kErrorNoMemory;     // memory that could not be had

// Which file a handle reaches, whatever name it was opened by: two handles with
// equal identities read and write the same bytes. No file has the all-zero
// identity.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct OpenedFile {
  FileHandle handle = kNoFile;
  SystemError error = 0;  // set when handle is kNoFile
  FileIdentity identity;
  bool regular = false;     // a regular file, whose length can be cut
  bool seekable = false;    // can be repositioned at its first byte
  std::int64_t size = -1;   // the length of a regular file when opened; -1 for
                            // anything else (a pipe, a terminal, a device)
  std::uint64_t names = 0;  // the number of names (hard links) the file has
};

// Which file a handle reaches; all zero when the system cannot tell.
FileIdentity file_identity(FileHandle file);

// The arguments after the program name, in UTF-8 on Windows (where they come from
// the UTF-16 command line); on POSIX systems argv[1..] as they are.
std::vector<std::string> program_arguments(int argc, char** argv);

// Names are UTF-8 on Windows (converted to UTF-16 for the system) and bytes as
// they are elsewhere.
// Opens an existing file for reading. A directory is refused (kErrorIsDirectory).
OpenedFile open_for_reading(const std::string& name);
// Opens an existing file for writing, neither creating it nor cutting its length:
// the caller looks at what it is first. A directory is refused, and on Windows a
// read-only file. A name that reaches no file gives an error for which
// names_no_file is true.
OpenedFile open_existing_for_writing(const std::string& name);
bool names_no_file(SystemError error);
// Cuts a regular file opened for writing to length 0.
SystemError truncate_to_empty(FileHandle file);

// A replacement: a new file, created empty beside the file it is to replace (on
// POSIX systems readable by its owner only; on Windows with the hidden attribute
// and access rules for the user alone), that takes that file's place on
// commit_replacement, all at once, or is removed by discard_replacement. On Linux
// it has no name while it is written (O_TMPFILE), where the file system allows,
// and is given a hidden name only in the instant before it takes the target's:
// so nothing is left of it however the process ends. Elsewhere it has a hidden
// unique name from the start, and is removed on an interrupt (see
// end_by_interrupts).
struct Replacement {
  std::string path;      // the new file's own name; for a file without a name yet,
                         // the pattern of the hidden name it is given on commit
  std::string target;    // the name it takes: the name given, or, when that is a
                         // symbolic link, the file the link leads to (the link stays)
  bool unnamed = false;  // the file has no name yet (Linux, O_TMPFILE)
  // On Windows, where another program (a virus scanner, an indexer) may hold the
  // target for a moment: how often commit_replacement tried again to put the new
  // file in its place, and how long it waited; kept after the commit.
  unsigned move_retries = 0;
  unsigned move_waited_ms = 0;
};
// Creates the replacement of the file that `name` reaches, or would create.
// `existing` is that file opened for writing, or kNoFile when there is none yet.
// The call fails when the new file cannot be made, or cannot take the existing
// file's place; cannot_be_replaced then tells whether that is the file's nature.
OpenedFile create_replacement(const std::string& name, FileHandle existing, Replacement& replacement);
// Whether a failure of create_replacement comes from the nature of the file or its
// folder, so that it can only be written in place: a folder that takes no new
// file from the process or a read-only file system, a file mounted on its own, a
// shared folder that lets only its owner replace it, on Windows a file that
// another program holds open without letting it be deleted. A failure for want of
// room, inodes or descriptors is not: it fails the run, and the file stays as it
// was.
bool cannot_be_replaced(SystemError error);
// Gives the new file the permissions (and owner and group, where the process may
// set them; on Windows the attributes and the access rules) of the file it
// replaces, or of a file newly created by the process when there is none; closes
// it, and puts it in the target's place. Nothing is forced to the disk first: the
// new file takes the name after its last byte was written and the file closed. On
// failure the new file is removed. On Windows a target held by another program (a
// sharing or access error) is tried again for about two seconds, with growing
// pauses (move_retries, move_waited_ms). On success the interrupts are held from
// the moment the file takes its name: the run has succeeded (see
// hold_interrupts_to_the_end). On Linux a replaced file of 8 MiB or more on a
// local file system is freed by a child process started for it, which ends
// itself once it has let go of the file; the caller's descriptors are not held
// by it.
SystemError commit_replacement(FileHandle file, Replacement& replacement);
// Closes the new file and removes it.
void discard_replacement(FileHandle file, Replacement& replacement);

// Starts writing to the disk the bytes [offset, offset + size) of a replacement
// being written, without waiting for them (Linux, on a thread of its own;
// nothing elsewhere), so that the file system places them while the run goes on
// rather than when the file takes its name.
void start_write_back(FileHandle file, std::uint64_t offset, std::uint64_t size);

struct ReadResult {
  std::size_t size = 0;  // 0 at end of input
  SystemError error = 0;
};
// Reads up to `size` bytes; waits for at least one unless the input has ended.
ReadResult read_bytes(FileHandle file, char* destination, std::size_t size);
// Whether a read would return at once: bytes are there to read, or the input has
// ended (or failed). A regular file always has them.
bool bytes_ready(FileHandle file);
// Writes all of [data, data + size).
SystemError write_bytes(FileHandle file, const char* data, std::size_t size);
// Repositions a seekable file at its first byte.
SystemError seek_to_start(FileHandle file);
SystemError close_file(FileHandle file);

// The process's standard output and standard error.
FileHandle standard_output();
FileHandle standard_error();
// Standard input for reading a table, and standard output for writing one ("-"
// as the input or output), each as a file of its own: a duplicate, which
// close_file closes while the standard stream stays open. A standard stream that
// is closed gives its error.
OpenedFile open_standard_input();
OpenedFile open_standard_output();
// A name that stands for a descriptor the process has open: /dev/stdout,
// /dev/stderr, /dev/fd/N and /proc/self/fd/N (POSIX systems; never on Windows).
// True for such a name, with `opened` a duplicate of that descriptor for writing,
// which shares its position and its appending (so `>> log` appends), or the
// error when it is not open.
bool open_descriptor_by_name(const std::string& name, OpenedFile& opened);

// Writing to a pipe whose reader has gone, or beyond the file-size limit of the
// process (ulimit -f), must come back as an error of the write ("Broken pipe",
// "File too large"), not end the process.
void keep_running_on_failed_writes();

// Standard input, output or error that the process was started without (a
// shell's <&- or 2>&-) is opened on the null device, first thing: else the
// first file opened would take its place, and the console or a diagnostic
// would be written into the table, or the table read as standard input. The
// streams opened so are remembered: open_standard_input and
// open_standard_output refuse them (a table of "-" then fails), since the user
// named no file there.
void open_missing_standard_streams();

// From this call on, an interrupt (Ctrl-C, a kill, the terminal closed: SIGINT,
// SIGTERM and SIGHUP on POSIX, and the other signals that end a process unless
// caught: SIGQUIT, SIGALRM, SIGUSR1 and SIGUSR2; Ctrl-C, Ctrl-Break, the console
// closed, a logoff or shutdown on Windows) removes the replacement file being written, if any,
// writes the current note to standard error and ends the process by that same
// interrupt, as it would have ended without the tool's help (on Windows with
// STATUS_CONTROL_C_EXIT). An interrupt the process was started to ignore (such
// as a hang-up under nohup, or Ctrl-C in a new process group) stays ignored.
void end_by_interrupts(std::string_view note);
// Sets the note an interrupt writes; empty for none. Committing a replacement
// clears it: the output is then complete.
void set_interrupt_note(std::string_view note);
// The run has succeeded (its table is complete under its name): an interrupt from
// now on waits until the process has ended, with its own status.
void hold_interrupts_to_the_end();

// The processors this process may run on: those its affinity lets it use, held
// to its share of processor time where one is set (the quota of a container or a
// control group), rounded up; at least 1.
int available_processors();

// The processors that other programs keep busy at this moment: their processes
// running or ready to run, besides this one and the one that started it (the
// kernel's own threads, whose work comes and goes, do not count), counted up to
// `most`. Linux only; 0 elsewhere.
int processors_kept_busy(int most);

// Called first thing on a thread that the process starts for its own work: the
// interrupts of end_by_interrupts are then handled only on the threads that were
// there before, never on this one.
void keep_interrupts_off_this_thread();

// The system's text for an error, such as "No such file or directory".
std::string error_text(SystemError error);

}  // namespace floveran::platform
