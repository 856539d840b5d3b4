/*
 * Keeps a running SHA-256 state and converts its eight 32-bit words to and from the 32-byte digest
 * form. Add refreshes the stored digest after every feed, Read builds a fixed hash from stored
 * bytes without hashing anything, and DigestOf hashes one range without a Hash object.
 */
#include "platformlib/io/Hash.h"

#include "platformlib/io/DataBuffer.h"

namespace PlatformLib {

namespace {

// Word i goes to bytes 4i to 4i + 3, low byte first, so 0x11223344 becomes 44 33 22 11; Read
// decodes the same layout.
void wordsToBytes(const std::uint32_t* words, std::uint8_t* bytes) {
  for (int i = 0; i < Hash::kDigestWords; ++i) {
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
  }
}

}  // namespace

void Hash::Add(const void* bytes, std::int32_t n) {
  if (mFixed) return;
  // The digest is refreshed even when nothing is added, so Add(nullptr, 0) turns the all-zero
  // digest of an open hash into the SHA-256 of the empty message.
  if (n > 0 && bytes != nullptr) mState.add(bytes, n);
  unsigned int words[kDigestWords];
  mState.getValue(words);
  for (int i = 0; i < kDigestWords; ++i) mDigest[i] = words[i];
}

Hash Hash::Read(ReadBuffer& buffer) {
  std::uint8_t bytes[kDigestBytes] = {};
  buffer.Read(kDigestBytes, bytes);
  Hash hash;
  hash.mFixed = true;
  for (int i = 0; i < kDigestWords; ++i) {
    hash.mDigest[i] = static_cast<std::uint32_t>(bytes[4 * i]) |
                      static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                      static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                      static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
  }
  return hash;
}

void Hash::GetDigestBytes(std::uint8_t* bytes) const { wordsToBytes(mDigest, bytes); }

std::uint32_t Hash::GetAsU32() const {
  std::uint32_t folded = 0;
  for (std::uint32_t word : mDigest) folded ^= word;
  return folded;
}

int Hash::Compare(const Hash& a, const Hash& b) {
  for (int i = 0; i < kDigestWords; ++i) {
    // The first differing word decides, compared as unsigned values, so word 0 weighs most.
    if (a.mDigest[i] != b.mDigest[i]) return a.mDigest[i] > b.mDigest[i] ? 1 : -1;
  }
  return 0;
}

void Hash::DigestOf(const void* bytes, std::int32_t n, std::uint8_t* digestBytes) {
  Jy::Sha256 state;
  if (n > 0 && bytes != nullptr) state.add(bytes, n);
  unsigned int words[kDigestWords];
  state.getValue(words);
  std::uint32_t converted[kDigestWords];
  for (int i = 0; i < kDigestWords; ++i) converted[i] = words[i];
  wordsToBytes(converted, digestBytes);
}

}  // namespace PlatformLib
