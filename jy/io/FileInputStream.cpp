/*
 * Wraps a read-only POSIX file descriptor as an InputStream. open and close manage the descriptor,
 * and the overrides answer size, raw reads and absolute seeks with fstat, read and lseek. System
 * errors go into lastError or into the SysError passed in.
 */
#include "jy/io/FileInputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "jy/base/Fatal.h"
#include "jy/io/FilenameNormalizer.h"

namespace Jy {

FileInputStream::~FileInputStream() { close(); }

bool FileInputStream::open(ConstString name) {
  // A file still open would leak its descriptor, and its buffered bytes must
  // not be read as the new file's.
  if (descriptor != -1) {
    ::close(descriptor);
    descriptor = -1;
  }
  emptyWindow();
  const FilenameNormalizer normalized(name);
  int fd;
  // An open interrupted by a signal is retried rather than reported as a failure.
  do {
    // O_CLOEXEC keeps the descriptor from passing into programs started with exec.
    fd = ::open(normalized.path(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    lastError.setFromErrno();
    return false;
  }
  descriptor = fd;
  sourcePosition = 0;
  areaEnd = unboundedArea;
  return true;
}

void FileInputStream::fopen(ConstString name) {
  if (!open(name)) failRead_();
}

bool FileInputStream::close() {
  if (descriptor == -1) return true;
  if (::close(descriptor) != 0) {
    lastError.setFromErrno();
    return false;
  }
  descriptor = -1;
  return true;
}

bool FileInputStream::getSize(std::int64_t& size) {
  struct ::stat info;
  if (::fstat(descriptor, &info) != 0) {
    lastError.setFromErrno();
    return false;
  }
  size = info.st_size;
  return true;
}

void FileInputStream::ldestroy() {
  freeBuffer_();
  close();
}

std::int32_t FileInputStream::lread(void* destination, std::int32_t count, SysError& error) {
  if (count <= 0) return 0;
  ssize_t n;
  do {
    // read may return fewer bytes than asked, and the short count is returned as is. Only a result
    // of 0 bytes records the end of data, and only a negative result records an error.
    n = ::read(descriptor, destination, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  if (n > 0) return static_cast<std::int32_t>(n);
  if (n == 0) {
    error.setEndOfData();
  } else {
    error.setFromErrno();
  }
  return 0;
}

bool FileInputStream::lseekSet(std::int64_t position, SysError& error) {
  if (::lseek(descriptor, static_cast<off_t>(position), SEEK_SET) < 0) {
    error.setFromErrno();
    return false;
  }
  return true;
}

}  // namespace Jy
