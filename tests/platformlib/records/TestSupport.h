#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platformlib/io/ConfigFile.h"
#include "platformlib/io/DataBuffer.h"

namespace RecordTest {

inline std::vector<std::uint8_t> Bytes(const PlatformLib::DataBuffer& buffer) {
  return std::vector<std::uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

inline std::string Text(const PlatformLib::DataBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                     static_cast<std::size_t>(buffer.GetLength()));
}

inline std::string Text(const Jy::PureString& text) {
  return text.isNull() ? std::string("<null>")
                       : std::string(text.data, static_cast<std::size_t>(text.length));
}

// A read cursor over a copy of the bytes (the copy lives as long as the cursor).
inline PlatformLib::ReadBuffer ReaderOf(const std::vector<std::uint8_t>& bytes) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer =
      PlatformLib::DataBuffer::Copy(bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<std::int32_t>(bytes.size()));
  return PlatformLib::ReadBuffer(buffer.Get());
}

}  // namespace RecordTest
