#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platformlib/records/Section.h"

namespace JyFuzz {

// The record's binary image: Write must succeed and fill exactly the size
// GetDataSize announced.
inline PlatformLib::PPtr<PlatformLib::WriteBuffer> WriteWhole(const PlatformLib::Section& record) {
  const std::uint32_t dataSize = record.GetDataSize();
  PlatformLib::PPtr<PlatformLib::WriteBuffer> out(
      new PlatformLib::WriteBuffer(static_cast<std::int32_t>(dataSize)));
  const bool written = record.Write(*out);
  if (!written || static_cast<std::uint32_t>(out->GetLength()) != dataSize) {
    std::fprintf(stderr, "record image: written %d, %d bytes of %u announced\n", written ? 1 : 0,
                 static_cast<int>(out->GetLength()), dataSize);
    std::abort();
  }
  return out;
}

}  // namespace JyFuzz
