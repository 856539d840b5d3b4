#pragma once

#include <cstdint>

#include "jy/core/SysError.h"
#include "jy/io/InputBitStream_Memory.h"
#include "jy/io/InputStream.h"

namespace Jy {

// Reads a block-compressed package entry (a jyz stream): blocks are pulled
// from `source`, checked where the entry is guarded, and decoded straight into
// the destination of each read, so callers see the entry's plain bytes
// through the ordinary buffered reads. Read forward only.
//
// Between reads the stream is between blocks, holds a pending block (its
// code and N read, the rest not: it did not fit the request) or is inside a
// companion-copy block (companionRemaining above 0). Every block but an
// entry's last should decode to exactly the method's stream-buffer size; a
// refill then takes one block whole.
//
// Failures show as a short read with the reason in the error: the source's
// or companion's own error when it came up short (endOfData when it gave
// none), checkFailed (4) when stored data fails a check, cannot be decoded or
// names a block that could never be delivered, systemError (2) for a block
// code the entry's method does not have or a companion copy with no companion
// attached. The bytes of the blocks before a failure stay delivered; every
// later read of the entry answers 0 with the same error. The end of the entry
// answers 0 with endOfData.
class JyzInputStream : public InputStream {
 public:
  InputStream* source = nullptr;  // not owned
  std::int32_t size = 0;          // the entry's size after decoding
  std::int32_t remaining = 0;     // bytes not yet delivered
  std::int32_t pendingCode = -1;  // header read, output did not fit; -1 none
  std::int32_t pendingLength = 0;
  std::uint8_t* inputBuffer = nullptr;  // owned: one block's stored body
  std::uint8_t* window = nullptr;       // owned: latest output (methods 1 and 3)
  // Bytes written to the window since the entry began; a byte goes to index
  // windowPosition modulo the window size.
  std::int32_t windowPosition = 0;
  std::uint32_t flags = 0;
  // Source of companion-copy blocks, attached by the owner after setStream;
  // not owned.
  InputStream* companion = nullptr;
  std::int32_t companionRemaining = 0;
  // The method whose input buffer and window are allocated; 0 none.
  std::int32_t bufferMethod = 0;
  // Why the entry failed; once set, reads deliver nothing more.
  SysError failure;

  JyzInputStream() = default;
  ~JyzInputStream() override;

  // Prepares the stream for one entry whose blocks start at the current
  // position of source. The buffers of a method are kept for the next entry
  // of the same method. A method outside 1-4 or a negative size is fatal.
  void setStream(InputStream& source, int size, unsigned int flags);

  std::int32_t method() const { return static_cast<std::int32_t>(flags & 7u); }

  // The decoded size.
  bool getSize(std::int64_t& result) override;
  // Frees the buffers and ends the entry; source and companion stay.
  void ldestroy() override;
  std::int32_t lread(void* destination, std::int32_t count, SysError& error) override;
  // Unsupported: fatal.
  bool lseekSet(std::int64_t position, SysError& error) override;
  void lsetWholeArea() override;

  // The window decoders of methods 1 and 3: n bytes to the destination and
  // the window. False (the window unchanged) when the body is malformed or
  // the stream holds no window of that method.
  bool decompress_m1(const void* body, int bodySize, void* destination, int n);
  bool decompress_m2(InputBitStream_Memory& bits, void* destination, int n);

 private:
  std::int32_t finish(std::int32_t delivered) {
    remaining -= delivered;
    return delivered;
  }
  std::int32_t fail(SysError why, std::int32_t delivered, SysError& error);
  bool take(void* destination, std::int32_t n);
  bool takeU16(std::uint32_t& value);
  bool takeU24(std::uint32_t& value);
  bool takeU32(std::uint32_t& value);
  void storeInWindow(const std::uint8_t* bytes, std::int32_t n);
  void freeMethodBuffers();
};

}  // namespace Jy
