/*
 * Gives the base stream fatal seeks and a chunked fill, implements the slow paths of the buffer
 * that sits in front of a stream, and widens 8-bit text into 16-bit units for both kinds of sink.
 * A buffer's inline write only appends; when bytes do not fit, write_ and fill_ top up the buffer,
 * send it whole to the target and then buffer or pass on the rest.
 */
#include "jy/core/OutputStream.h"

#include <algorithm>

#include "jy/base/Fatal.h"

namespace Jy {

BufferedOutputStream bostr;
BufferedOutputStream bestr;

OutputStream::~OutputStream() = default;

void OutputStream::seekSet(std::int32_t) { JY_FATAL("output stream cannot seek"); }

void OutputStream::seekCurrent(std::int32_t) { JY_FATAL("output stream cannot seek"); }

void OutputStream::fill(char c, std::int32_t count) {
  char block[1024];
  std::memset(block, static_cast<unsigned char>(c), sizeof block);
  // Count 2500 goes out as 1024, 1024 and 452 bytes; zero or a negative count writes nothing.
  while (count > 0) {
    const std::int32_t n = std::min<std::int32_t>(count, sizeof block);
    writeSafe(block, n);
    count -= n;
  }
}

BufferedOutputStream::~BufferedOutputStream() { delete[] buffer; }

void BufferedOutputStream::allocateBuffer(std::int32_t size) {
  if (size < 0) JY_FATAL("negative buffer size");
  delete[] buffer;
  // Size zero leaves no buffer and capacity 0, so every later write takes the slow path straight
  // to the target.
  buffer = size > 0 ? new std::uint8_t[static_cast<std::size_t>(size)] : nullptr;
  capacity = size;
  used = 0;
}

void BufferedOutputStream::freeBuffer() {
  delete[] buffer;
  buffer = nullptr;
  capacity = 0;
  used = 0;
}

OutputStream& BufferedOutputStream::requireTarget() {
  // Writing before start-up bound the stream would lose the bytes silently.
  if (target == nullptr) JY_FATAL("buffered output stream has no target");
  return *target;
}

void BufferedOutputStream::write_(const void* data, std::int32_t count) {
  if (count <= 0) return;
  OutputStream& out = requireTarget();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Reached when used + count exceeds capacity, so head is the free space: capacity 8, used 5 and
  // count 10 give head 3, a flush of 8 bytes, then the other 7 buffered with used 7.
  const std::int32_t head = std::clamp(capacity - used, 0, count);
  if (head > 0) std::memcpy(buffer + used, bytes, static_cast<std::size_t>(head));
  if (capacity > 0) out.writeSafe(buffer, capacity);
  used = 0;
  const std::int32_t rest = count - head;
  if (rest <= 0) return;
  // A remainder at least as large as the buffer goes straight out; with capacity 0 every byte
  // does.
  if (rest < capacity) {
    std::memcpy(buffer, bytes + head, static_cast<std::size_t>(rest));
    used = rest;
  } else {
    out.writeSafe(bytes + head, rest);
  }
}

void BufferedOutputStream::writeWithFlushAtEndline(const void* data, std::int32_t count) {
  if (count <= 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // A line feed or carriage return anywhere in the data sends pending bytes and the data out
  // together; otherwise the caller must already know the data fits.
  const bool lineBreak = std::memchr(bytes, '\n', static_cast<std::size_t>(count)) != nullptr ||
                         std::memchr(bytes, '\r', static_cast<std::size_t>(count)) != nullptr;
  if (lineBreak) {
    OutputStream& out = requireTarget();
    if (used > 0) out.writeSafe(buffer, used);
    used = 0;
    out.writeSafe(bytes, count);
  } else {
    std::memcpy(buffer + used, bytes, static_cast<std::size_t>(count));
    used += count;
  }
}

void BufferedOutputStream::fill_(char c, std::int32_t count) {
  if (count <= 0) return;
  OutputStream& out = requireTarget();
  const std::int32_t head = std::clamp(capacity - used, 0, count);
  if (head > 0) std::memset(buffer + used, static_cast<unsigned char>(c), static_cast<std::size_t>(head));
  if (capacity > 0) out.writeSafe(buffer, capacity);
  used = 0;
  const std::int32_t rest = count - head;
  if (rest <= 0) return;
  // The same split as write_, except that a long remainder goes to the target's fill.
  if (rest >= capacity) {
    out.fill(c, rest);
  } else {
    std::memset(buffer, static_cast<unsigned char>(c), static_cast<std::size_t>(rest));
    used = rest;
  }
}

// Bytes still in the buffer are not written before the target seeks.
void BufferedOutputStream::seekSet_(std::int32_t position) { requireTarget().seekSet(position); }

void CharToUcs2_OutputStream_OutputStreamWrapper::close() { JY_FATAL("UTF-16 adapter cannot close"); }

std::int32_t CharToUcs2_OutputStream_OutputStreamWrapper::writeRaw(const void*, std::int32_t) {
  JY_FATAL("UTF-16 adapter has no raw write");
}

void CharToUcs2_OutputStream_OutputStreamWrapper::writeSafe(const void* data, std::int32_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint16_t units[256];
  while (count > 0) {
    const std::int32_t n = std::min<std::int32_t>(count, 256);
    // Each byte is zero-extended to one unit; batches of 256 keep the array on the stack, so 600
    // bytes go out as 512, 512 and 176 bytes.
    for (std::int32_t i = 0; i < n; ++i) units[i] = bytes[i];
    target->writeSafe(units, n * 2);
    bytes += n;
    count -= n;
  }
}

std::int32_t CharToUcs2_OutputStream_OutputStreamWrapper::position() { return target->position(); }

void CharToUcs2_BufferedOutputStream_OutputStreamWrapper::close() { JY_FATAL("UTF-16 adapter cannot close"); }

std::int32_t CharToUcs2_BufferedOutputStream_OutputStreamWrapper::writeRaw(const void*, std::int32_t) {
  JY_FATAL("UTF-16 adapter has no raw write");
}

void CharToUcs2_BufferedOutputStream_OutputStreamWrapper::writeSafe(const void* data, std::int32_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  BufferedOutputStream& out = *target;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint16_t unit = bytes[i];
    // Units go one at a time so the buffer's rules hold: a unit that fits still flushes through
    // writeWithFlushAtEndline when either of its bytes is a line break.
    if (out.used + 2 <= out.capacity) {
      if (out.flushAtEndline) {
        out.writeWithFlushAtEndline(&unit, 2);
      } else {
        std::memcpy(out.buffer + out.used, &unit, 2);
        out.used += 2;
      }
    } else {
      out.write_(&unit, 2);
    }
  }
}

std::int32_t CharToUcs2_BufferedOutputStream_OutputStreamWrapper::position() {
  // The sink's position plus the pending bytes, with 0 for the sink when the buffer has no target.
  const std::int32_t below = target->target != nullptr ? target->target->position() : 0;
  return below + target->used;
}

}  // namespace Jy
