/*
 * Converts 32-bit words and floats to and from four-byte groups in a fixed byte order. Each byte
 * is shifted into place, so the result doesn't depend on the host's own order. The float forms
 * reinterpret the word's bits with std::bit_cast. The array forms step four bytes per element, so
 * p must hold at least 4 * n bytes, and n of zero or less touches nothing.
 */
#pragma once

// Little- and big-endian 32-bit words and floats over raw bytes: the byte
// order of stored records, independent of the host's.

#include <bit>
#include <cstdint>

namespace Jy {

inline std::uint32_t u32FromBytes_le(const unsigned char* p) {
  // Bytes 01 02 03 04 give 0x04030201.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint32_t u32FromBytes_be(const unsigned char* p) {
  // The same bytes 01 02 03 04 give 0x01020304 here.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void u32ToBytes_le(std::uint32_t v, unsigned char* p) {
  // Each cast keeps the low eight bits of the shifted word.
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

inline float floatFromBytes_le(const unsigned char* p) { return std::bit_cast<float>(u32FromBytes_le(p)); }
inline float floatFromBytes_be(const unsigned char* p) { return std::bit_cast<float>(u32FromBytes_be(p)); }
inline void floatToBytes_le(float v, unsigned char* p) { u32ToBytes_le(std::bit_cast<std::uint32_t>(v), p); }

// Reads n floats from n * 4 bytes.
inline void floatsFromBytes_le(const unsigned char* p, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = floatFromBytes_le(p + 4 * i);
}
inline void floatsFromBytes_be(const unsigned char* p, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = floatFromBytes_be(p + 4 * i);
}
inline void floatsToBytes_le(const float* in, unsigned char* p, int n) {
  for (int i = 0; i < n; ++i) floatToBytes_le(in[i], p + 4 * i);
}

}  // namespace Jy
