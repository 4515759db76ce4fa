// A read fault for the end-to-end tests, loaded into the tool with LD_PRELOAD:
// with FLOVERAN_TEST_READ_FAULT_AFTER=N set, every read of a file (a descriptor
// above 2) fails with EIO once N bytes have been read from files in all. The
// tool's reads go through read(2), so this is the fault a failing disk gives,
// at a place the test chooses. Not for the sanitizer builds, whose runtimes
// would have to come first in LD_PRELOAD.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

long long read_so_far = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const ReadFunction real_read = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  static const char* const after = std::getenv("FLOVERAN_TEST_READ_FAULT_AFTER");
  if (after == nullptr || fd <= 2) return real_read(fd, buffer, size);
  if (read_so_far >= std::atoll(after)) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = real_read(fd, buffer, size);
  if (got > 0) read_so_far += got;
  return got;
}
