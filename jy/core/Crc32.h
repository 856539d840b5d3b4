#pragma once

// CRC-32 as ISO 3309 / ITU-T V.42 define it (reflected polynomial 0xEDB88320,
// register preset to all ones, result complemented): the checksum of package
// tables, compressed blocks, socket frames, profile files and downloads.

namespace Jy {

static_assert(sizeof(unsigned int) == 4, "the checksum register is 32 bits");

// Byte table of the reflected polynomial; entry 1 is 0x77073096.
extern const unsigned int crc32Table[256];

// Continues the register `crc` over n bytes with no inversion at either end.
// n of 0 or less returns crc unchanged.
unsigned int crc32Kernel(const void* data, int n, unsigned int crc);

// Standard CRC-32 of n bytes; 0 for an empty block or n below 1.
unsigned int crc32(const void* data, int n);

// The same value as crc32, one byte at a time.
unsigned int crc32b(const void* data, int n);

// Open accumulator: callers fold bytes in as they produce them (for example
// the two low bytes of each flag word) and read the checksum when done.
class Crc32 {
 public:
  Crc32() = default;

  void add_u8(unsigned char x) { crc = crc32Table[(crc ^ x) & 0xFFu] ^ (crc >> 8); }
  void add(const void* data, int n) { crc = crc32Kernel(data, n, crc); }

  // The checksum of everything folded in so far; the register is unchanged.
  unsigned int getValue() const { return ~crc; }

  unsigned int crc = 0xFFFFFFFFu;
};

}  // namespace Jy
