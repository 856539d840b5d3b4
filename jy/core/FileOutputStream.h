#pragma once

#include <cstdint>

#include "jy/core/OutputStream.h"
#include "jy/core/String.h"
#include "jy/core/SysError.h"

namespace Jy {

namespace Private {

// The descriptor shared by the file stream kinds; -1 while closed.
class FileStreamBase {
 public:
  std::int32_t descriptor = -1;

  constexpr FileStreamBase() = default;
  bool isOpened() const { return descriptor != -1; }
};

}  // namespace Private

// Writes to a file, or to standard output or standard error.
//
// Console output never fails its caller: a failed write on descriptor 1 or 2
// is ignored. On a file every failure is recorded in lastError and the stream
// stops writing from then on, so a file with a hole in the middle can never
// look complete; eclose tells the owner whether everything it wrote reached
// the file. Only a failed seek or position query is a fatal stop.
class FileOutputStream : public OutputStream, public Private::FileStreamBase {
 public:
  SysError lastError;

  constexpr FileOutputStream() = default;
  // Calls create with the path.
  explicit FileOutputStream(PureString path);
  // Closes a file that is still open (never the standard descriptors).
  ~FileOutputStream() override;
  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;

  // Creates or truncates the file (mode 0666 before the umask). The path is
  // used as given, without normalising. A file held before is closed first.
  [[nodiscard]] bool create(PureString path);

  void connectToStandardOutput() { connect(1); }
  void connectToStandardError() { connect(2); }

  // The standard descriptors stay open; a file's is closed. Afterwards the stream
  // is closed whatever happened; a failure shows in lastError and hasFailed.
  void close() override;
  // close, answering whether every write since create and the close itself
  // succeeded. A save checks this before it counts as done.
  [[nodiscard]] bool eclose();

  // One write attempt; the bytes taken. Console failures answer count.
  std::int32_t writeRaw(const void* data, std::int32_t count) override;
  // Writes everything; on the console one attempt only.
  void writeSafe(const void* data, std::int32_t count) override;
  // The descriptor's offset; on a console that cannot seek (a pipe, a
  // terminal) the bytes written through this stream since it was bound.
  std::int32_t position() override;
  void seekSet(std::int32_t position) override;
  void seekCurrent(std::int32_t offset) override;

  // Writes everything and answers how many bytes were written: count, or
  // fewer after a failure (then lastError tells why).
  virtual std::int32_t write(const void* data, std::int32_t count);

  // A write or close failed since the last create (or create itself failed).
  bool hasFailed() const { return failed_; }

 private:
  bool isConsole() const { return console_ && descriptor >= 0; }
  void connect(std::int32_t standardDescriptor);
  // Closes a file descriptor held (not a standard one); false when close failed.
  bool release();
  void fail(int errorNumber);

  bool failed_ = false;
  // Bound by connectTo...: the descriptor belongs to the process, not to us.
  // A file that the system happened to give descriptor 0 to 2 is still a file.
  bool console_ = false;
  // Console bytes written, for position on a descriptor that cannot seek.
  std::int64_t consoleWritten_ = 0;
};

// Standard output and standard error, bound by engine start-up; the buffered
// bostr and bestr write through them.
extern FileOutputStream ostr;
extern FileOutputStream estr;

}  // namespace Jy
