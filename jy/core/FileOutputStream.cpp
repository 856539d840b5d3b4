/*
 * Writes bytes to a file opened by create or to a standard descriptor bound by connect, and
 * release closes only file descriptors. Every failure goes through fail, which records it in
 * lastError and sets failed_. After that, write and writeRaw send nothing more to a file until the
 * next create or connect. Console writes add up their bytes in consoleWritten_ so position can
 * answer on a descriptor that cannot seek. A failed seek or position query on a file stops the
 * program through JY_FATAL.
 */
#include "jy/core/FileOutputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "jy/base/Fatal.h"

namespace Jy {

// Both start unbound with descriptor -1. The constexpr default constructor lets constinit set them
// up before any dynamic initialiser runs.
constinit FileOutputStream ostr;
constinit FileOutputStream estr;

// The result of create is dropped; a failure shows only through hasFailed and lastError.
FileOutputStream::FileOutputStream(PureString path) { (void)create(path); }

FileOutputStream::~FileOutputStream() { release(); }

bool FileOutputStream::release() {
  // An unbound stream has nothing to close, and a console descriptor is only forgotten. Both count
  // as success.
  if (descriptor < 0 || console_) {
    descriptor = -1;
    console_ = false;
    return true;
  }
  const int result = ::close(descriptor);
  // Cleared before the result is checked, so even a failed close leaves the stream closed.
  descriptor = -1;
  if (result != 0) {
    fail(errno);
    return false;
  }
  return true;
}

void FileOutputStream::fail(int errorNumber) {
  lastError.setFromErrno(errorNumber);
  // errno 0 (a write on no descriptor) is still a failure.
  if (lastError.kind == SysError::none) lastError.kind = SysError::systemError;
  // failed_ stays set until create or connect resets it.
  failed_ = true;
}

void FileOutputStream::connect(std::int32_t standardDescriptor) {
  release();
  descriptor = standardDescriptor;
  console_ = true;
  failed_ = false;
  consoleWritten_ = 0;
}

bool FileOutputStream::create(PureString path) {
  // Another file still held would leak its descriptor.
  release();
  // Reset before opening, so a failure from an earlier file doesn't carry over.
  failed_ = false;
  lastError.clear();
  const StringZeroTerminator<256> terminated(path);
  int fd;
  // What the game writes (profile, caches, settings) is the player's alone:
  // owner-only, also a file an earlier version left open to others.
  do {
    // O_TRUNC empties an existing file, O_CLOEXEC keeps the descriptor out of child processes, and
    // an open cut short by a signal is retried.
    fd = ::open(terminated.result, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  descriptor = fd;
  if (fd < 0) {
    descriptor = -1;
    fail(errno);
    return false;
  }
  struct stat info {};
  // The 0600 mode only applies to a file open creates, so an existing regular file is narrowed
  // here. For example, mode 0644 gives 0644 & 077 = 044, so fchmod sets 0600. A failed fstat is
  // not treated as an error.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
    // Saved before release, whose close could overwrite errno.
    const int error = errno;
    release();
    fail(error);
    return false;
  }
  return true;
}

void FileOutputStream::close() { release(); }

bool FileOutputStream::eclose() {
  close();
  return !failed_;
}

std::int32_t FileOutputStream::write(const void* data, std::int32_t count) {
  // Checked before the descriptor, so an empty write on an unbound stream is not a failure.
  if (count == 0) return 0;
  if (descriptor < 0) {
    fail(0);
    return 0;
  }
  // A negative count is refused without marking the stream failed.
  if (count < 0) return 0;
  // After a failure nothing more goes to a file: later bytes would land after
  // a gap.
  if (failed_ && !isConsole()) return 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::int32_t written = 0;
  // Partial writes are resumed from where they stopped until all count bytes are taken.
  while (written < count) {
    const ssize_t n = ::write(descriptor, bytes + written, static_cast<std::size_t>(count - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return written;
    }
    if (n == 0) {
      // A regular file never takes nothing; stop rather than spin.
      fail(EIO);
      return written;
    }
    written += static_cast<std::int32_t>(n);
  }
  if (isConsole()) consoleWritten_ += written;
  return written;
}

std::int32_t FileOutputStream::writeRaw(const void* data, std::int32_t count) {
  if (count == 0) return 0;
  if (count < 0) return 0;
  // One attempt, answering count whatever happened, so console output never fails its caller.
  if (isConsole()) {
    const ssize_t n = ::write(descriptor, data, static_cast<std::size_t>(count));
    if (n > 0) consoleWritten_ += n;
    return count;
  }
  if (descriptor < 0) {
    fail(0);
    return 0;
  }
  if (failed_) return 0;
  ssize_t n;
  do {
    n = ::write(descriptor, data, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    fail(errno);
    return 0;
  }
  // May be fewer than count; the caller must resume from there.
  return static_cast<std::int32_t>(n);
}

void FileOutputStream::writeSafe(const void* data, std::int32_t count) {
  if (count <= 0) return;
  if (isConsole()) {
    const ssize_t n = ::write(descriptor, data, static_cast<std::size_t>(count));
    if (n > 0) consoleWritten_ += n;
    return;
  }
  // The result is dropped; a short write shows in hasFailed.
  write(data, count);
}

std::int32_t FileOutputStream::position() {
  // Seeking 0 from the current offset only queries it; pipes and terminals fail here.
  const off_t at = ::lseek(descriptor, 0, SEEK_CUR);
  if (at < 0) {
    if (isConsole()) return static_cast<std::int32_t>(consoleWritten_);
    JY_FATAL("output file position unknown");
  }
  return static_cast<std::int32_t>(at);
}

void FileOutputStream::seekSet(std::int32_t position) {
  if (::lseek(descriptor, position, SEEK_SET) < 0) JY_FATAL("output file seek failed");
}

void FileOutputStream::seekCurrent(std::int32_t offset) {
  if (::lseek(descriptor, offset, SEEK_CUR) < 0) JY_FATAL("output file seek failed");
}

}  // namespace Jy
