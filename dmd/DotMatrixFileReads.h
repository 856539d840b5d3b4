#pragma once

#include <cstdint>

#include "jy/core/Log.h"
#include "jy/io/InputStream.h"

// The table's dot-matrix files come with downloaded tables: their reads
// answer false on a short read instead of taking the stream's fatal path, so
// that a damaged file fails its load, and the reason goes to this log.
extern Jy::Log log_dotmatrix;

// A little-endian unsigned 16-bit value.
inline bool readDotMatrixU16(Jy::InputStream& stream, std::uint16_t& value) {
  std::uint8_t bytes[2];
  if (stream.read_(bytes, 2) != 2) return false;
  value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

// Logs why the file at `path` failed to load; answers false for the loader
// to return.
bool failDotMatrixLoad(const char* kind, const Jy::PureString& path, const char* why);
