/*
 * Reads raw bytes and length-prefixed texts for VXStreamReader, copying straight from the stream's
 * window when it holds all n bytes and calling its read otherwise; a read that comes up short
 * zeroes its destination and sets the failure flag, which is never reset.
 */
#include "vornix/VXStreamReader.h"

#include <cstring>

#include "jy/io/InputStream.h"

bool VXStreamReader::Read(void* destination, std::int32_t n) {
  if (n <= 0) return true;
  if (mStream.bytesInWindow() >= n) {
    std::memcpy(destination, mStream.cursor, static_cast<std::size_t>(n));
    mStream.cursor += n;
    return true;
  }
  const std::int32_t got = mStream.read_(destination, n);
  if (got == n) return true;
  std::memset(destination, 0, static_cast<std::size_t>(n));
  mFailed = true;
  return false;
}

bool VXStreamReader::Read(bool& value) {
  std::uint8_t byte = 0;
  const bool ok = Read(byte);
  value = byte != 0;
  return ok;
}

// A length of 0 makes GetBuffer return null, so nothing is read and the result is the empty
// reference.
VXStr VXStreamReader::ReadStr() {
  std::uint8_t n = 0;
  if (!Read(n) || n == kNullLength) return VXStr();
  VXStr text;
  char* buffer = text.GetBuffer(n);
  if (buffer != nullptr && !Read(buffer, n)) return VXStr();
  return text;
}

VXUcs2 VXStreamReader::ReadUcs2() {
  std::uint8_t n = 0;
  // A count below 255 fits the 255-unit local array; a null or zero count reads nothing more.
  if (!Read(n) || n == kNullLength || n == 0) return VXUcs2();
  std::uint16_t units[kNullLength];
  if (!Read(units, n * 2)) return VXUcs2();
  VXUcs2 text;
  text.Set(units, n);
  return text;
}
