#pragma once

#include <cstdint>

#include "vornix/VXStr.h"
#include "vornix/VXUcs2.h"

namespace Jy {
class InputStream;
}

// Reads the binary skeleton's little-endian values from a stream: straight
// from the stream's buffer when enough is there, through its read otherwise.
// A read that cannot be completed leaves its destination zeroed and marks the
// reader failed; the flag stays, so a caller checks it once after a section.
class VXStreamReader {
 public:
  // The length byte that stands for the null text.
  static constexpr std::uint8_t kNullLength = 255;

  explicit VXStreamReader(Jy::InputStream& stream) : mStream(stream) {}

  // n bytes as they are (the data is little-endian already).
  bool Read(void* destination, std::int32_t n);
  bool ReadLE(void* destination, std::int32_t n) { return Read(destination, n); }
  bool Read(std::uint8_t& value) { return Read(&value, 1); }
  // Any non-zero byte is true.
  bool Read(bool& value);
  bool Read(float& value) { return Read(&value, 4); }
  bool Read(std::uint16_t& value) { return Read(&value, 2); }
  bool Read(std::int16_t& value) { return Read(&value, 2); }
  bool Read(std::int32_t& value) { return Read(&value, 4); }
  bool Read(std::int64_t& value) { return Read(&value, 8); }

  // A length byte n, then n bytes; n = 255 is the null (empty) text. The text
  // is an owned copy.
  VXStr ReadStr();
  // A unit-count byte n (255: null), then n two-byte units, an owned copy.
  VXUcs2 ReadUcs2();

  bool Failed() const { return mFailed; }

 private:
  Jy::InputStream& mStream;
  bool mFailed = false;
};
