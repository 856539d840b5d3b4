/*
 * Appends little-endian fields to one growing byte vector. Each writer returns the builder, so
 * calls chain in the order the bytes must appear. data and size expose the buffer for calls that
 * take a pointer and an int length.
 */
#pragma once

// Little-endian record bytes built field by field, for writers of engine
// files and for tests that build single records.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace JyTool {

struct RecordBytes {
  std::vector<unsigned char> bytes;

  RecordBytes& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  RecordBytes& u32(std::uint32_t v) {
    // Low byte first, so s32 and f reuse it to write two's-complement and IEEE bit patterns.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  RecordBytes& s32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  RecordBytes& f(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
  RecordBytes& fs(std::initializer_list<float> vs) {
    for (float v : vs) f(v);
    return *this;
  }
  RecordBytes& fs(const float* vs, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) f(vs[i]);
    return *this;
  }
  RecordBytes& raw(const std::vector<unsigned char>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  RecordBytes& raw(const RecordBytes& b) { return raw(b.bytes); }
  // A u32 length, then the bytes.
  RecordBytes& block(const std::vector<unsigned char>& b) {
    u32(static_cast<std::uint32_t>(b.size()));
    return raw(b);
  }
  // Writes no length and no terminator, so callers prefix one, as block does with a u32.
  RecordBytes& text(const std::string& t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  const void* data() const { return bytes.data(); }
  std::int32_t size() const { return static_cast<std::int32_t>(bytes.size()); }
};

}  // namespace JyTool
