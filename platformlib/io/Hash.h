#pragma once

#include <cstdint>

#include "jy/core/Sha256.h"

namespace PlatformLib {

class ReadBuffer;
class DataBuffer;

// A running SHA-256 whose digest is always that of everything added so far.
// Its digest form (the checksum of encrypted blocks, the digest of hashed
// files) is the eight state words, each least significant byte first.
class Hash {
 public:
  static constexpr std::int32_t kDigestWords = 8;
  static constexpr std::int32_t kDigestBytes = 32;

  // An open hash: nothing added, digest all zero.
  Hash() = default;

  // Feeds n bytes and refreshes the digest; a fixed hash ignores it.
  void Add(const void* bytes, std::int32_t n);
  // A fixed hash whose digest is the next 32 bytes of the buffer as they are
  // (a short read leaves the missing bytes zero).
  static Hash Read(ReadBuffer& buffer);

  bool IsFixed() const { return mFixed; }
  const std::uint32_t* GetDigest() const { return mDigest; }
  // The digest form: word i at bytes 4i to 4i + 3, least significant first.
  void GetDigestBytes(std::uint8_t* bytes) const;
  // The XOR of the eight words.
  std::uint32_t GetAsU32() const;

  // The words in order as unsigned numbers: 1 when a is greater at the first
  // difference, -1 when smaller, 0 when equal.
  static int Compare(const Hash& a, const Hash& b);

  // The digest form of the SHA-256 of n bytes.
  static void DigestOf(const void* bytes, std::int32_t n, std::uint8_t* digestBytes);

 private:
  bool mFixed = false;
  std::uint32_t mDigest[kDigestWords] = {};
  Jy::Sha256 mState;
};

}  // namespace PlatformLib
