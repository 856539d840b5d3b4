#pragma once

#include <cstdint>

// What both ends of the football meta-game connection agree on: the key of
// the encrypted stream (a setting; this is the project's own default, which
// the local server uses too), and the handshake: the server sends a 16-byte
// challenge, the client answers with the challenge encrypted as one AES-128
// block under the same key.

namespace MetaGame {

// The settings key of the stream key: 32 hexadecimal digits.
constexpr const char* kKeySetting = "MetaGameKey";
// The settings key of the server's address, "host:port" (a port from 1 to
// 65535): it takes the place of the catalogue's. Empty or unusable: the
// catalogue's.
constexpr const char* kAddressSetting = "MetaGameAddress";
constexpr int kMaxAddressLength = 300;
constexpr const char* kDefaultKeyHex = "5069616e6f4d657461476d4b65793031";
constexpr int kKeyBytes = 16;
constexpr int kChallengeBytes = 16;
constexpr int kStreamBufferBytes = 8192;

enum Request : std::uint8_t {
  kPostResult = 1,
  kTeamScores = 2,
  kCountryScores = 3,
  kTeamSeasons = 4,
  kCountrySeasons = 5,
};

// A u32 score with the top bit set counts in millions.
inline std::int64_t DecodeScore(std::uint32_t raw) {
  if ((raw & 0x80000000u) != 0) return static_cast<std::int64_t>(raw & 0x7FFFFFFFu) * 1000000;
  return raw;
}

// 32 hexadecimal digits into 16 bytes; false for any other text.
inline bool ParseKey(const char* text, int length, unsigned char* key) {
  if (text == nullptr || length != 2 * kKeyBytes) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (int i = 0; i < kKeyBytes; ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

}  // namespace MetaGame
