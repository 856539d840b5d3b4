#pragma once

#include <cstdint>
#include <cstring>

namespace Jy {

// Abstract writer of bytes. Text and binary output of the engine goes through
// it; typed values are written as their little-endian bytes with writeSafe.
class OutputStream {
 public:
  virtual ~OutputStream();

  // Finishes the output and releases the sink.
  virtual void close() = 0;
  // One attempt; answers how many bytes the sink took.
  virtual std::int32_t writeRaw(const void* data, std::int32_t count) = 0;
  // Writes every byte; a failure is fatal unless the concrete stream says otherwise.
  virtual void writeSafe(const void* data, std::int32_t count) = 0;
  // Bytes written so far, or the sink's position.
  virtual std::int32_t position() = 0;
  // Seeking is not something every sink can do: the base stops the program.
  virtual void seekSet(std::int32_t position);
  virtual void seekCurrent(std::int32_t offset);
  // Writes count copies of the character, at most 1024 per writeSafe.
  virtual void fill(char c, std::int32_t count);

 protected:
  OutputStream() = default;
  OutputStream(const OutputStream&) = default;
  OutputStream& operator=(const OutputStream&) = default;
};

// A buffer in front of an OutputStream (it is not one itself). Owners flush by
// writing the `used` bytes to `target` themselves; destruction drops them.
class BufferedOutputStream {
 public:
  OutputStream* target = nullptr;  // not owned
  std::uint8_t* buffer = nullptr;  // owned
  std::int32_t capacity = 0;
  std::int32_t used = 0;
  bool flushAtEndline = false;

  BufferedOutputStream() = default;
  virtual ~BufferedOutputStream();
  BufferedOutputStream(const BufferedOutputStream&) = delete;
  BufferedOutputStream& operator=(const BufferedOutputStream&) = delete;

  // The fast path: bytes that fit go into the buffer.
  void write(const void* data, std::int32_t count) {
    if (count <= 0) return;
    if (used + count <= capacity) {
      if (flushAtEndline) {
        writeWithFlushAtEndline(data, count);
      } else {
        std::memcpy(buffer + used, data, static_cast<std::size_t>(count));
        used += count;
      }
    } else {
      write_(data, count);
    }
  }

  void fill(char c, std::int32_t count) {
    if (count <= 0) return;
    if (used + count <= capacity) {
      std::memset(buffer + used, static_cast<unsigned char>(c), static_cast<std::size_t>(count));
      used += count;
    } else {
      fill_(c, count);
    }
  }

  void seekSet(std::int32_t position) { seekSet_(position); }

  // Replaces the buffer by a new one of the given size (nothing pending is kept).
  void allocateBuffer(std::int32_t size);
  // Frees the buffer; pending bytes are dropped.
  void freeBuffer();

  // Slow path of write: the bytes do not fit behind what is buffered.
  virtual void write_(const void* data, std::int32_t count);
  // The bytes fit; a line break sends everything out at once.
  virtual void writeWithFlushAtEndline(const void* data, std::int32_t count);
  // Slow path of fill.
  virtual void fill_(char c, std::int32_t count);
  virtual void seekSet_(std::int32_t position);

 private:
  OutputStream& requireTarget();
};

// Widens 8-bit text to UTF-16 units (machine byte order) for an OutputStream.
// Each byte becomes one unit; bytes 0x80 and above are taken as Latin-1.
class CharToUcs2_OutputStream_OutputStreamWrapper final : public OutputStream {
 public:
  OutputStream* target;

  explicit CharToUcs2_OutputStream_OutputStreamWrapper(OutputStream* t) : target(t) {}

  void close() override;
  std::int32_t writeRaw(const void* data, std::int32_t count) override;
  void writeSafe(const void* data, std::int32_t count) override;
  std::int32_t position() override;
};

// The same widening in front of a BufferedOutputStream; units go straight into
// its buffer when they fit.
class CharToUcs2_BufferedOutputStream_OutputStreamWrapper final : public OutputStream {
 public:
  BufferedOutputStream* target;

  explicit CharToUcs2_BufferedOutputStream_OutputStreamWrapper(BufferedOutputStream* t) : target(t) {}

  void close() override;
  std::int32_t writeRaw(const void* data, std::int32_t count) override;
  void writeSafe(const void* data, std::int32_t count) override;
  std::int32_t position() override;
};

// Buffered standard output (flushed at every line break) and standard error
// (flushed by its owner). Engine start-up gives them targets and buffers.
extern BufferedOutputStream bostr;
extern BufferedOutputStream bestr;

}  // namespace Jy
