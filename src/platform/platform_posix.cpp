// The file, signal and processor seam on POSIX systems: open, read, write, lseek,
// fstat and close on raw descriptors, every call retried when a signal interrupts
// it, and poll to see whether a read would wait; replacements made with O_TMPFILE
// and linkat on Linux, else mkostemp, and fchmod, fchown and rename, a large
// replaced file freed by a child process (fork) after the rename; interrupts
// caught with sigaction, by a handler that does only what a handler may; the processors from sched_getaffinity, the quotas
// of the control groups and the running processes of /proc on Linux, the
// processors online elsewhere.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/processor_texts.h"
#include "platform/replacement_name.h"

namespace floveran::platform {
namespace {

int descriptor(FileHandle file) { return static_cast<int>(file); }

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// What the tool needs to know of an opened descriptor; a directory, which has no
// bytes to read, is refused when reading.
OpenedFile describe(int fd, bool reading) {
  OpenedFile opened;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (reading && S_ISDIR(st.st_mode))) {
    opened.error = reading && S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return opened;
  }
  opened.handle = fd;
  opened.identity = identity_of(st);
  opened.regular = S_ISREG(st.st_mode);
  opened.seekable = (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) && ::lseek(fd, 0, SEEK_CUR) >= 0;
  if (S_ISREG(st.st_mode)) opened.size = static_cast<std::int64_t>(st.st_size);
  opened.names = static_cast<std::uint64_t>(st.st_nlink);
  return opened;
}

OpenedFile open_with(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    OpenedFile failed;
    failed.error = errno;
    return failed;
  }
  return describe(fd, (flags & O_ACCMODE) == O_RDONLY);
}

// ----------------------------------------------------------------- interrupts

// Those a user or a script sends to end a process, and those that end it unless
// caught (a timer's, or a signal meant for a program that would handle it).
const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2};

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kInterrupts) sigaddset(&set, signal_number);
  return set;
}

// What the handler does, as plain pointers into storage that lives until the
// process ends (a handler may run while static objects are destroyed at exit).
// Changed only while the interrupts are blocked, so the handler never sees half a
// change.
struct InterruptWork {
  const char* note = nullptr;
  std::size_t note_size = 0;
  const char* removal = nullptr;  // the replacement file to remove, or none
};
InterruptWork interrupt_work;

std::string& note_storage() {
  static auto* storage = new std::string;
  return *storage;
}
std::string& removal_storage() {
  static auto* storage = new std::string;
  return *storage;
}

// Holds the interrupts back for its lifetime; one that comes meanwhile is handled
// when it ends.
class BlockedInterrupts {
 public:
  BlockedInterrupts() {
    const sigset_t set = interrupt_set();
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~BlockedInterrupts() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  BlockedInterrupts(const BlockedInterrupts&) = delete;
  BlockedInterrupts& operator=(const BlockedInterrupts&) = delete;

 private:
  sigset_t before_{};
};

// Only async-signal-safe calls: unlink, write, sigaction, pthread_sigmask, raise.
// The other interrupts are blocked while it runs (see end_by_interrupts).
void on_interrupt(int signal_number) {
  if (interrupt_work.removal != nullptr) ::unlink(interrupt_work.removal);
  const char* note = interrupt_work.note;
  std::size_t left = note != nullptr ? interrupt_work.note_size : 0;
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, note, left);
    if (written <= 0) break;
    note += written;
    left -= static_cast<std::size_t>(written);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached: the interrupt has ended the process
}

void set_removal(const std::string& path) {
  removal_storage() = path;
  interrupt_work.removal = path.empty() ? nullptr : removal_storage().c_str();
}

// ----------------------------------------------------------------- replacements

// The folder part of a path, with its final "/", or "" for a bare name.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name the file of `name` has in its own folder: `name` itself, or, while it
// is a symbolic link, the name it leads to, read relative to the link's folder.
// A name that reaches nothing (yet) is returned as it is.
SystemError follow_links(const std::string& name, std::string& path) {
  path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) return errno;
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      target.resize(target.size() * 2);  // the link grew meanwhile
    }
    if (target.empty()) return ENOENT;
    path = target.front() == '/' ? target : folder_of(path) + target;
  }
  return ELOOP;
}

// The pattern of a replacement's name, for mkostemp: hidden, beside the target,
// naming it and the tool (replacement_name.h).
std::string replacement_pattern(const std::string& target) {
  const std::string folder = folder_of(target);
  return folder + replacement_stem(std::string_view(target).substr(folder.size())) +
         std::string(kReplacementEndingSize, 'X');
}

// Whether a file is mounted on a name of its own (as a file bound into a
// container): 1 or 0, or -1 where the system cannot tell.
int mounted_on_its_own(int fd) {
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx status {};
  if (::statx(fd, "", AT_EMPTY_PATH, 0, &status) == 0 && (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0 ? 1 : 0;
  }
#else
  (void)fd;
#endif
  return -1;
}

// Whether a new file in the target's folder can take the place of the existing
// file: not mounted there on its own (a file bound into a container), named by
// the target (not a file reached through a name that has changed since), and in
// a folder that lets the process replace it (a sticky folder, such as /tmp, lets
// only the owner of a file or of the folder). Where the system cannot tell a
// mount point, a file on another device than a new file beside it is taken for
// one; where it can, the device numbers decide nothing: an overlay file system
// gives the files of its lower layers other device numbers than new files, and
// replaces them all the same.
SystemError check_replaceable(int existing, int created, const std::string& target) {
  struct stat old {
  }, fresh{}, named{}, folder{};
  if (::fstat(existing, &old) != 0 || ::fstat(created, &fresh) != 0) return errno;
  const int mounted = mounted_on_its_own(existing);
  if (mounted > 0) return EBUSY;
  if (mounted < 0 && old.st_dev != fresh.st_dev) return EXDEV;
  if (::stat(target.c_str(), &named) != 0) return errno;
  if (!(identity_of(named) == identity_of(old))) return ESTALE;
  const std::string folder_name = folder_of(target);
  if (::stat(folder_name.empty() ? "." : folder_name.c_str(), &folder) != 0) return errno;
  const uid_t me = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && old.st_uid != me && folder.st_uid != me) {
    return EPERM;
  }
  return 0;
}

// Fills the X's that end a replacement's pattern with letters that differ from
// call to call (the time, the process and the attempt, mixed), for a name that
// is then tried.
void fill_unique_ending(std::string& path, unsigned attempt) {
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                      (static_cast<std::uint64_t>(::getpid()) << 44) ^ (std::uint64_t{attempt} * 0x9E3779B97F4A7C15u);
  // splitmix64's finaliser spreads every bit of the mix over the whole word.
  mix = (mix ^ (mix >> 30)) * 0xBF58476D1CE4E5B9u;
  mix = (mix ^ (mix >> 27)) * 0x94D049BB133111EBu;
  mix ^= mix >> 31;
  for (std::size_t i = path.size() - kReplacementEndingSize; i < path.size(); ++i) {
    path[i] = kLetters[mix % (sizeof kLetters - 1)];
    mix /= sizeof kLetters - 1;
  }
}

// The name by which a descriptor's file can be linked into a folder.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A new file without a name in `folder` (O_TMPFILE), readable by its owner only,
// or -1 and the error. EOPNOTSUPP where the file system makes none (a kernel
// that does not know the flag says EISDIR or EINVAL), and where the process could
// not give it a name later: without /proc, only a process that may link any
// file by its descriptor can.
int create_unnamed(const std::string& folder, SystemError& error) {
#ifdef O_TMPFILE
  int fd;
  do {
    fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
    return -1;
  }
  if (::access(descriptor_path(fd).c_str(), F_OK) != 0 && ::geteuid() != 0) {
    ::close(fd);
    error = EOPNOTSUPP;
    return -1;
  }
  return fd;
#else
  (void)folder;
  error = EOPNOTSUPP;
  return -1;
#endif
}

// Gives a file without a name the hidden name `path` (its pattern, whose ending is
// filled with one not taken). Through /proc/self/fd, or, where that fails, by the
// descriptor itself, which takes a privilege.
SystemError link_unnamed(int fd, std::string& path) {
  for (unsigned attempt = 0;; ++attempt) {
    fill_unique_ending(path, attempt);
    if (::linkat(AT_FDCWD, descriptor_path(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    SystemError error = errno;
#ifdef AT_EMPTY_PATH
    if (error != EEXIST) {
      if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
      if (errno == EEXIST) error = EEXIST;
    }
#endif
    if (error != EEXIST || attempt == 100) return error;
  }
}

// The permission bits (and owner and group) the replaced file had, or those of a
// file created by the process (0666 less the umask). Nothing here makes a
// complete table fail: a file system that keeps no owner or mode bits (FAT)
// refuses them, and the table is still written.
void pass_on_permissions(int fd, const std::string& target) {
  struct stat old {};
  mode_t mode;
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
    struct stat fresh {};
    if (::fstat(fd, &fresh) == 0 && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not the owner: the group alone, where the process belongs to it; and no
        // set-ID bits on a file of another owner or group.
        const bool group_kept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        mode &= group_kept ? ~static_cast<mode_t>(S_ISUID) : ~static_cast<mode_t>(S_ISUID | S_ISGID);
      }
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
}

// ---------------------------------------------------------- the replaced file

// When a file loses its last name and no process holds it, the system frees it
// at once, inside the call that took the name: the rename that puts the new table
// in its place. For a large file that is the dropping of its cached pages and,
// on a file system mounted with `discard`, a wait for the device to forget its
// blocks: 11 ms for 50 MB on ext4 here, a tenth of a run that converts it, which
// a run into a fresh name does not pay. So a large old output is held open
// (O_PATH, which needs no right to read it) across the rename, and the last
// reference to it is handed to a child process that lets go of it while this
// one ends. The child does nothing but wait for its parent to let go first and
// close; it holds none of the caller's descriptors, so that nothing waiting on
// the tool's pipes waits for it, and ends itself right after the file is freed.
// Wherever a step fails (no descriptor, no process), the file is freed here, as
// for a small one. Only on the local file systems named below: a network file
// system (NFS, SMB) or a FUSE one keeps a file that is open when it loses its
// name under a hidden name of its own (.nfsXXXX, .fuse_hiddenXXXX) until it is
// closed, a file in the user's folder that a fresh name never shows.

// Below this size the freeing costs less than starting a process (0.2 to 0.4 ms).
constexpr off_t kFreedInAChild = off_t{8} << 20;

#if defined(__linux__) && defined(O_PATH)
// The file systems that free a file at its last close without leaving a trace:
// ext2/3/4, XFS, Btrfs, F2FS and tmpfs (the numbers of linux/magic.h).
bool frees_quietly(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  return type == 0xEF53ul || type == 0x58465342ul || type == 0x9123683Eul || type == 0xF2F52010ul ||
         type == 0x01021994ul;
}
#endif

// `target` opened without the right to read it, when it is a regular file of
// at least kFreedInAChild bytes on a file system that frees it quietly; else -1.
int hold_large_file(const std::string& target) {
#if defined(__linux__) && defined(O_PATH)
  const int fd = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kFreedInAChild && frees_quietly(fd)) return fd;
  ::close(fd);
#else
  (void)target;
#endif
  return -1;
}

// Closes `held`, after the rename took its last name, in a child process when
// one can be started; the child waits until this process has closed its own
// copy (the end of a pipe that this process then closes), so that its close
// is the last one, where the system frees the file. Only calls that may follow
// fork in a process with threads (async-signal-safe) run in the child.
void free_in_a_child(int held) {
#if defined(__linux__)
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) == 0) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ends[1]);  // its own copy first, or it would wait for itself
      const int low = std::min(held, ends[0]), high = std::max(held, ends[0]);
      // Every other descriptor closed; where close_range is missing (before
      // Linux 5.9), the standard streams at least.
      if (low > 0 && ::close_range(0, static_cast<unsigned>(low - 1), 0) != 0) {
        for (int fd = 0; fd < std::min(low, 3); ++fd) ::close(fd);
      }
      if (high > low + 1) ::close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
      ::close_range(static_cast<unsigned>(high + 1), ~0u, 0);
      char byte;
      while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::close(held);
      ::_exit(0);
    }
    ::close(ends[0]);
    ::close(held);  // where the child runs, not the last reference
    ::close(ends[1]);
    return;
  }
#endif
  ::close(held);
}

// ----------------------------------------------------------------- write-back

// The thread that starts the write-back of the ranges of a replacement it is
// handed (sync_file_range), so that the writer never waits for the disk's queue
// meanwhile. One at a time: a run writes one replacement. The callers of
// start_write_back take turns (the writes of an output are made one at a time).
struct WriteBack {
  int fd = -1;
  std::mutex mutex;
  std::condition_variable more;
  std::uint64_t started = 0;    // the bytes whose write-back has been started ...
  std::uint64_t requested = 0;  // ... and those handed over
  bool ending = false;
  std::thread thread;
};
WriteBack* write_back = nullptr;

void start_write_back_of_ranges(WriteBack& work) {
  const sigset_t interrupts = interrupt_set();
  ::pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
  std::unique_lock<std::mutex> lock(work.mutex);
  for (;;) {
    work.more.wait(lock, [&work] { return work.ending || work.requested > work.started; });
    if (work.ending) return;
    const std::uint64_t from = work.started;
    const std::uint64_t to = work.requested;
    lock.unlock();
#if defined(__linux__)
    ::sync_file_range(work.fd, static_cast<off64_t>(from), static_cast<off64_t>(to - from), SYNC_FILE_RANGE_WRITE);
#endif
    lock.lock();
    work.started = to;
  }
}

// Stops the thread of a file's write-back, if it has one, before the file is
// closed; what it was not handed yet is left to the system.
void end_write_back(int fd) {
  if (write_back == nullptr || write_back->fd != fd) return;
  {
    std::lock_guard<std::mutex> lock(write_back->mutex);
    write_back->ending = true;
  }
  write_back->more.notify_one();
  write_back->thread.join();
  delete write_back;
  write_back = nullptr;
}

// ----------------------------------------------------------------- processors

// The processors in the calling thread's affinity mask (which a new process
// inherits, as taskset sets it), with a mask as large as the system needs; where
// there is no such mask, the processors online.
int affinity_processors() {
#if defined(__linux__)
  for (int size = CPU_SETSIZE; size <= 1 << 20; size *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(size));
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<std::size_t>(size));
    CPU_ZERO_S(bytes, set);
    const bool read = ::sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return count;
    if (errno != EINVAL) break;  // EINVAL: the mask is too small for the system
  }
#endif
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(std::min<long>(online, 1 << 20)) : 1;
}

// A small file of the system (a few hundred bytes to a few kilobytes), whole; empty
// when it cannot be read.
std::string small_file(const std::string& path) {
  std::string text;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return text;
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > (std::size_t{1} << 20)) break;
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The smallest processor quota of the control groups the process is in, 0 when
// none is set.
double processor_quota() {
  double quota = 0.0;
  for (const QuotaFolder& folder : quota_folders(small_file("/proc/self/cgroup"), small_file("/proc/self/mountinfo"))) {
    const double granted = folder.unified ? processors_of_cpu_max(small_file(folder.path + "/cpu.max"))
                                          : processors_of_cfs_quota(small_file(folder.path + "/cpu.cfs_quota_us"),
                                                                    small_file(folder.path + "/cpu.cfs_period_us"));
    if (granted > 0.0 && (quota == 0.0 || granted < quota)) quota = granted;
  }
  return quota;
}

}  // namespace

const SystemError kErrorNoSuchFile = ENOENT;
const SystemError kErrorIsDirectory = EISDIR;
const SystemError kErrorNotSeekable = ESPIPE;
const SystemError kErrorNoMemory = ENOMEM;

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

FileIdentity file_identity(FileHandle file) {
  struct stat st {};
  return ::fstat(descriptor(file), &st) == 0 ? identity_of(st) : FileIdentity{};
}

OpenedFile open_for_reading(const std::string& name) { return open_with(name, O_RDONLY); }

OpenedFile open_existing_for_writing(const std::string& name) { return open_with(name, O_WRONLY); }

bool names_no_file(SystemError error) { return error == ENOENT; }

SystemError truncate_to_empty(FileHandle file) { return ::ftruncate(descriptor(file), 0) == 0 ? 0 : errno; }

OpenedFile create_replacement(const std::string& name, FileHandle existing, Replacement& replacement) {
  OpenedFile created;
  std::string target;
  if ((created.error = follow_links(name, target)) != 0) return created;
  if (target.empty() || target.back() == '/') {
    created.error = EISDIR;
    return created;
  }
  std::string path = replacement_pattern(target);
  int fd = create_unnamed(folder_of(target), created.error);
  const bool unnamed = fd >= 0;
  if (!unnamed) {
    if (created.error != EOPNOTSUPP) return created;
    created.error = 0;
    // Created and registered for removal in one step, as far as interrupts see.
    BlockedInterrupts blocked;
    do {
      fd = ::mkostemp(path.data(), O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      created.error = errno;
      return created;
    }
    set_removal(path);
  }
  replacement = {path, target, unnamed};
  if (existing != kNoFile) {
    if (const SystemError refused = check_replaceable(descriptor(existing), fd, target)) {
      discard_replacement(fd, replacement);
      created.error = refused;
      return created;
    }
  }
  OpenedFile opened = describe(fd, false);
  if (opened.handle == kNoFile) discard_replacement(kNoFile, replacement);
  return opened;
}

bool cannot_be_replaced(SystemError error) {
  return error == EACCES || error == EPERM || error == EROFS || error == EXDEV || error == EBUSY;
}

SystemError commit_replacement(FileHandle file, Replacement& replacement) {
  pass_on_permissions(descriptor(file), replacement.target);
  // From here to the end of the process an interrupt waits, unless the table
  // fails to take its name: a file without a name is given one only now, and
  // is removed if anything fails, before an interrupt can end the process.
  sigset_t before;
  const sigset_t set = interrupt_set();
  end_write_back(descriptor(file));
  ::pthread_sigmask(SIG_BLOCK, &set, &before);
  bool named = !replacement.unnamed;
  SystemError error = 0;
  if (!named) named = (error = link_unnamed(descriptor(file), replacement.path)) == 0;
  const SystemError closed = close_file(file);
  if (error == 0) error = closed;
  const int replaced = error == 0 ? hold_large_file(replacement.target) : -1;
  if (error == 0 && ::rename(replacement.path.c_str(), replacement.target.c_str()) != 0) error = errno;
  if (error != 0) {
    if (named) ::unlink(replacement.path.c_str());
  } else {
    set_interrupt_note({});
  }
  set_removal({});
  replacement = {};
  if (replaced >= 0) {
    if (error == 0) {
      free_in_a_child(replaced);
    } else {
      ::close(replaced);  // still named: nothing to free
    }
  }
  if (error != 0) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}

void discard_replacement(FileHandle file, Replacement& replacement) {
  end_write_back(descriptor(file));
  if (file != kNoFile) close_file(file);
  BlockedInterrupts blocked;
  if (!replacement.path.empty() && !replacement.unnamed) ::unlink(replacement.path.c_str());
  set_removal({});
  replacement = {};
}

// A thread that cannot be started leaves the write-back to the system.
void start_write_back(FileHandle file, std::uint64_t offset, std::uint64_t size) {
#if defined(__linux__)
  if (write_back != nullptr && write_back->fd != descriptor(file)) return;
  if (write_back == nullptr) {
    std::unique_ptr<WriteBack> work;
    try {
      work = std::make_unique<WriteBack>();
      work->fd = descriptor(file);
      work->started = offset;
      // Started with the interrupts held off, as the thread keeps them.
      BlockedInterrupts blocked;
      work->thread = std::thread(start_write_back_of_ranges, std::ref(*work));
    } catch (const std::exception&) {
      return;
    }
    write_back = work.release();
  }
  {
    std::lock_guard<std::mutex> lock(write_back->mutex);
    write_back->requested = std::max(write_back->requested, offset + size);
  }
  write_back->more.notify_one();
#else
  (void)file;
  (void)offset;
  (void)size;
#endif
}

ReadResult read_bytes(FileHandle file, char* destination, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(descriptor(file), destination, size);
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, errno};
  }
}

bool bytes_ready(FileHandle file) {
  pollfd ready{descriptor(file), POLLIN, 0};
  int r;
  do {
    r = ::poll(&ready, 1, 0);
  } while (r < 0 && errno == EINTR);
  return r != 0;  // an error is for the read to report
}

SystemError write_bytes(FileHandle file, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor(file), data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

SystemError seek_to_start(FileHandle file) { return ::lseek(descriptor(file), 0, SEEK_SET) == 0 ? 0 : errno; }

SystemError close_file(FileHandle file) {
  // After an interrupted close the descriptor is gone on Linux: never retried.
  return ::close(descriptor(file)) == 0 ? 0 : errno;
}

FileHandle standard_output() { return STDOUT_FILENO; }

FileHandle standard_error() { return STDERR_FILENO; }

namespace {

// The standard streams the process was started without, which
// open_missing_standard_streams put on the null device: they name no file the
// user gave, so a table is neither read from nor written to them.
bool g_closed_at_start[3] = {false, false, false};

// A duplicate of an open descriptor, above the standard ones.
OpenedFile duplicate_descriptor(int fd, bool reading) {
  if (fd >= 0 && fd < 3 && g_closed_at_start[fd]) {
    OpenedFile failed;
    failed.error = EBADF;
    return failed;
  }
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) {
    OpenedFile failed;
    failed.error = errno;
    return failed;
  }
  return describe(copy, reading);
}

// The descriptor a name stands for, or -1 for any other name.
int descriptor_named(const std::string& name) {
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (!name.starts_with(folder)) continue;
    const std::string_view number = std::string_view(name).substr(folder.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    return std::stoi(std::string(number));
  }
  return -1;
}

}  // namespace

void open_missing_standard_streams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    g_closed_at_start[fd] = true;
    // The lowest free descriptor, which is this one: the lower ones are open.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) ::close(null);
  }
}

OpenedFile open_standard_input() { return duplicate_descriptor(STDIN_FILENO, true); }

OpenedFile open_standard_output() { return duplicate_descriptor(STDOUT_FILENO, false); }

bool open_descriptor_by_name(const std::string& name, OpenedFile& opened) {
  const int fd = descriptor_named(name);
  if (fd < 0) return false;
  opened = duplicate_descriptor(fd, false);
  return true;
}

void keep_running_on_failed_writes() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void end_by_interrupts(std::string_view note) {
  set_interrupt_note(note);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_mask = interrupt_set();
  for (int signal_number : kInterrupts) {
    struct sigaction before {};
    if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

void set_interrupt_note(std::string_view note) {
  BlockedInterrupts blocked;
  note_storage().assign(note);
  interrupt_work.note = note_storage().data();
  interrupt_work.note_size = note_storage().size();
}

// The other threads of the process hold them off already
// (keep_interrupts_off_this_thread), or have ended.
void hold_interrupts_to_the_end() {
  const sigset_t set = interrupt_set();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int available_processors() {
  int processors = affinity_processors();
  const double quota = processor_quota();
  if (quota > 0.0 && quota < processors) processors = static_cast<int>(std::ceil(quota));
  return std::max(processors, 1);
}

int processors_kept_busy(int most) {
#if defined(__linux__)
  DIR* const processes = ::opendir("/proc");
  if (processes == nullptr) return 0;
  // This process does not count, nor the one that started it, which waits for it
  // (a shell, xargs) but may not have had a processor yet to begin waiting.
  const std::string own = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());
  int running = 0;
  while (running < most) {
    const dirent* const entry = ::readdir(processes);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos || name == own ||
        name == parent) {
      continue;
    }
    // Empty when the process has ended meanwhile.
    if (running_program(small_file("/proc/" + std::string(name) + "/stat"))) ++running;
  }
  ::closedir(processes);
  return running;
#else
  (void)most;
  return 0;
#endif
}

void keep_interrupts_off_this_thread() {
  const sigset_t set = interrupt_set();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

std::string error_text(SystemError error) { return std::strerror(error); }

}  // namespace floveran::platform
