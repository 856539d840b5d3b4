/*
 * Checks the MD5 class against the RFC 1321 vectors and against OpenSSL for every message length
 * from 0 to 300. It also checks the class's other forms: uppercase hex text, a 64-bit conversion,
 * conversion to Jy::String, and a 32-byte layout with the digest in the second half.
 */
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/String.h"
#include "platformlib/io/MD5.h"

namespace {

// The text buffer is not null-terminated, so the string is built from all kHexTextLength
// characters.
std::string textOf(const PlatformLib::MD5& md5) {
  char text[PlatformLib::MD5::kHexTextLength];
  md5.GetHexText(text);
  return std::string(text, sizeof text);
}

std::string digestText(const std::string& message) {
  PlatformLib::MD5 md5;
  md5.CalcDigest(message.data(), static_cast<int>(message.size()));
  return textOf(md5);
}

// RFC 1321, appendix A.5.
TEST(MD5, Rfc1321Suite) {
  const struct {
    const char* message;
    const char* digest;
  } vectors[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& v : vectors) EXPECT_EQ(digestText(v.message), v.digest) << v.message;
}

// The 64-bit form reads the first eight digest bytes, D4 1D 8C D9 8F 00 B2 04, least significant
// first.
TEST(MD5, SixtyFourBitForm) {
  PlatformLib::MD5 md5;
  md5.CalcDigest("", 0);
  EXPECT_EQ(static_cast<unsigned long long>(md5), 0x04B2008FD98C1DD4ull);
  // A null pointer with a negative length is treated like empty input and gives the empty-message
  // digest.
  md5.CalcDigest(nullptr, -3);
  EXPECT_EQ(textOf(md5), "D41D8CD98F00B204E9800998ECF8427E");
}

// Lengths 0 to 300 pass several 64-byte block boundaries, including 55/56, where the length field
// no longer fits and spills into an extra block. The fixed seed makes the data the same on every
// run.
TEST(MD5, EveryLengthMatchesOpenSsl) {
  std::mt19937 rng(70);
  std::vector<unsigned char> data(300);
  for (auto& b : data) b = static_cast<unsigned char>(rng());
  for (int n = 0; n <= 300; ++n) {
    unsigned char expected[16];
    unsigned int len = 0;
    EVP_Digest(data.data(), static_cast<size_t>(n), expected, &len, EVP_md5(), nullptr);
    PlatformLib::MD5 md5;
    md5.CalcDigest(data.data(), n);
    ASSERT_EQ(std::vector<unsigned char>(md5.GetDigest(), md5.GetDigest() + 16),
              std::vector<unsigned char>(expected, expected + 16))
        << n;
  }
}

// Each byte becomes two uppercase digits, high nibble first: 0x0F becomes "0F" and 0xA0 becomes
// "A0".
TEST(MD5, TextDigitsAndNibbleOrder) {
  const unsigned char digest[16] = {0x00, 0x0F, 0xA0, 0x9B, 0xFF, 0x12, 0x34, 0x56,
                                    0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0xC3, 0x5D};
  char text[32];
  PlatformLib::MD5::WriteHexText(digest, text);
  EXPECT_EQ(std::string(text, 32), "000FA09BFF123456789ABCDEF001C35D");
}

// The converted string holds the 32 digits and nothing more.
TEST(MD5, AsEngineStringHoldsExactlyTheHexDigits) {
  PlatformLib::MD5 md5;
  md5.CalcDigest("abc", 3);
  const Jy::String text = md5;
  EXPECT_EQ(text.length, 32);
  EXPECT_EQ(text, "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(std::string(text.data, 32), textOf(md5));
}

// The object is 32 bytes, with the 16 state bytes first and the digest at offset 16.
TEST(MD5, StateWordsPrecedeTheDigest) {
  static_assert(sizeof(PlatformLib::MD5) == 32);
  PlatformLib::MD5 md5;
  md5.CalcDigest("abc", 3);
  const auto* raw = reinterpret_cast<const unsigned char*>(&md5);
  EXPECT_EQ(raw + 16, md5.GetDigest());
}

}  // namespace
