/*
 * Builds little-endian record bytes by chaining appends of single bytes, 32-bit words and floats
 * by their bit pattern; data() and size() hand the buffer to readers taking a pointer and a 32-bit
 * length.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace SceneTest {

// Little-endian record bytes built field by field.
struct RecordBytes {
  std::vector<unsigned char> bytes;

  RecordBytes& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  RecordBytes& u32(std::uint32_t v) {
    // Low byte first, so u32(1) appends 01 00 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  RecordBytes& f(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
  }
  RecordBytes& fs(std::initializer_list<float> vs) {
    for (float v : vs) f(v);
    return *this;
  }
  const void* data() const { return bytes.data(); }
  std::int32_t size() const { return static_cast<std::int32_t>(bytes.size()); }
};

}  // namespace SceneTest
