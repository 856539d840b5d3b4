#pragma once

#include <cstdint>
#include <cstring>

#include "jy/core/Sha256.h"
#include "vornix/VXMap.h"
#include "vornix/VXStr.h"

class DataBufferIOHandler;

// N bits in N / 8 bytes, bit k in bit k % 8 of byte k / 8.
template <std::int32_t N>
class BitField {
 public:
  static constexpr std::int32_t kBytes = N / 8;
  static_assert(N % 8 == 0);

  std::uint8_t bytes[kBytes] = {};

  void Clear() { std::memset(bytes, 0, sizeof(bytes)); }
  void Set(std::int32_t k) { bytes[k >> 3] = static_cast<std::uint8_t>(bytes[k >> 3] | (1u << (k & 7))); }
  bool Get(std::int32_t k) const { return (bytes[k >> 3] >> (k & 7)) & 1u; }
  // min(nbytes, kBytes) bytes (all for a negative nbytes) when they fit,
  // else nothing.
  void Save(DataBufferIOHandler& handler, std::int32_t nbytes) const;
  // min(nbytes, kBytes, remaining) bytes; fewer than asked marks the cursor
  // short.
  void Load(DataBufferIOHandler& handler, std::int32_t nbytes);
};

// The schema hash of a saved state: SHA-256 of what was added, 32 zero bytes
// while nothing was. One read from a buffer freezes it.
class VXHash {
 public:
  static constexpr std::int32_t kBytes = 32;

  void Add(const void* data, std::int32_t n);
  void Add(const char* text) { Add(text, static_cast<std::int32_t>(std::strlen(text))); }
  // Takes 32 bytes (or what remains) as the digest.
  void Read(DataBufferIOHandler& handler);
  void Write(DataBufferIOHandler& handler) const;
  const std::uint8_t* Digest() const;
  bool IsRead() const { return mRead; }
  // The digests as eight 32-bit words in order: 1 when a's first differing
  // word is greater, -1 when smaller, 0 when equal.
  static std::int32_t Compare(const VXHash& a, const VXHash& b);
  // The sum of the digest's bytes.
  std::int32_t AsInt() const;

 private:
  bool mRead = false;
  mutable bool mStale = false;  // added to since the digest was taken
  mutable std::uint8_t mDigest[kBytes] = {};
  Jy::Sha256 mSha;
};

// Statistics of saved-state sizes: a tree of records by name (type, then
// property), each with a count, its own bytes and the total of its subtree.
// Child records are made on first use and owned by their parent.
struct VXMemStat {
  VXMap<VXStr, VXMemStat*> children;
  std::int32_t count = 0;
  std::int32_t bytes = 0;
  std::int32_t total = 0;
  VXMemStat* parent = nullptr;

  VXMemStat() = default;
  ~VXMemStat();
  VXMemStat(const VXMemStat&) = delete;
  VXMemStat& operator=(const VXMemStat&) = delete;

  VXMemStat& Child(const VXStr& name);
  // One more count and n bytes here; the totals up to the root grow by n.
  void AddBytes(std::int32_t n);
};
