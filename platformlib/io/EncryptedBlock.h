#pragma once

#include <cstdint>

// The sealed form of a buffer, as stored and sent. Offsets in bytes:
//
//   0   32  checksum: SHA-256 of bytes 32 up to the padded end, in the digest
//           form of Hash (eight words, each least significant byte first)
//   32  16  random bytes
//   48   4  u32 big-endian: header and payload length without padding
//   52   n  payload
//   52+n    padding to a multiple of 16 (its content means nothing)
//
// The whole block is then encrypted in place with AES-128-CBC, zero IV. While
// the header is only reserved its first 32 bytes read "CHECKSUM" four times.

namespace PlatformLib {

struct EncryptedBlock {
  static constexpr std::int32_t kCheckSumLength = 32;
  static constexpr std::int32_t kRandomOffset = 32;
  static constexpr std::int32_t kRandomLength = 16;
  static constexpr std::int32_t kLengthOffset = 48;
  static constexpr std::int32_t kHeaderLength = 52;
  static constexpr std::int32_t kBlockSize = 16;
  // The largest payload whose sealed block still fits a buffer.
  static constexpr std::int32_t kMaxPayload = INT32_MAX - kHeaderLength - (kBlockSize - 1);

  static constexpr std::int32_t GetCheckSumLength() { return kCheckSumLength; }
  // Header, payload and padding; payload must be 0 to kMaxPayload.
  static constexpr std::int32_t GetSealedLength(std::int32_t payload) {
    return (kHeaderLength + payload + kBlockSize - 1) / kBlockSize * kBlockSize;
  }
};

}  // namespace PlatformLib
