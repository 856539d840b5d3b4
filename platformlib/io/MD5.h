#pragma once

// MD5 (RFC 1321) of a byte range, kept for use as a 64-bit number or as
// hexadecimal text: buffer hashes, system-id texts and configuration names.

namespace Jy {
class String;
}

namespace PlatformLib {

class MD5 {
 public:
  MD5() = default;

  // Computes the digest of length bytes and keeps it; a length below 1 is the
  // empty message.
  void CalcDigest(const void* data, int length);

  // The first eight digest bytes as a little-endian number.
  explicit operator unsigned long long() const;

  // The 16 digest bytes as 32 upper-case hexadecimal digits, high nibble
  // first, into text (no terminator).
  void GetHexText(char* text) const;

  // The same digits as a new string of exactly 32 bytes.
  operator Jy::String() const;  // NOLINT(google-explicit-constructor): used where text is expected

  const unsigned char* GetDigest() const { return mDigest; }

  // The text form of any 16-byte digest, as GetHexText writes it.
  static void WriteHexText(const unsigned char* digest, char* text);

  static constexpr int kHexTextLength = 32;

 private:
  unsigned int mState[4] = {};
  unsigned char mDigest[16] = {};
};

}  // namespace PlatformLib
