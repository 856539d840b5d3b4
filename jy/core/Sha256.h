#pragma once

// Incremental SHA-256 (FIPS 180-4): the package fingerprint and the hash
// objects of the platform library and the table-scripting engine.

namespace Jy {

class Sha256 {
 public:
  Sha256();

  void add_u8(unsigned char value);
  // n of 0 or less adds nothing.
  void add(const void* data, int n);

  // Writes the digest of everything added so far as eight words, H0 first
  // (the standard byte form is each word big-endian). Works on a copy, so
  // further add calls continue the same message.
  void getValue(unsigned int* out) const;

  unsigned int h[8];
  unsigned int w[16];  // the block being collected, words filled big-endian
  int fill;            // bytes in the current block, 0 to 63
  unsigned long long bitLength;

 private:
  void compress();
};

}  // namespace Jy
