#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/io/InputStream.h"

namespace Jy {

// An input stream over a file descriptor. It has no buffer of its own: its
// owner gives it one with allocateBuffer_ after opening (without one every
// read goes to the system).
class FileInputStream : public InputStream {
 public:
  std::int32_t descriptor = -1;

  FileInputStream() = default;
  // Closes an open descriptor; the buffer goes with the stream.
  ~FileInputStream() override;

  // Opens the normalised name for reading, closing a file open before; the
  // position is 0 and the whole file readable. False with lastError set.
  bool open(ConstString name);
  // The same, but a failure calls the error handler and stops the program.
  void fopen(ConstString name);
  // True with nothing open. A failed close keeps the descriptor and answers false.
  bool close();
  bool isOpened() const { return descriptor != -1; }

  bool getSize(std::int64_t& size) override;
  // Drops the buffer and closes the file.
  void ldestroy() override;
  std::int32_t lread(void* destination, std::int32_t count, SysError& error) override;
  bool lseekSet(std::int64_t position, SysError& error) override;
  void lsetWholeArea() override { areaEnd = unboundedArea; }
};

}  // namespace Jy
