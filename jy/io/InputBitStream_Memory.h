#pragma once

#include <cstdint>

#include "jy/base/Fatal.h"

namespace Jy {

// Reads bits most significant first from a memory block: the unread bits sit
// at the top of bitBuffer. Whole 32-bit words are loaded big-endian when one
// bit is taken from an empty buffer; a look-ahead that finds too few bits
// appends the next 16 below the unread ones.
//
// The block's end is known: bytes past it read as zeros and are counted in
// overrun, so a decoder over damaged data never reads outside its input and
// can tell afterwards that the data ran out.
class InputBitStream_Memory {
 public:
  const std::uint8_t* cursor;
  std::uint32_t bitBuffer = 0;
  std::int32_t bitsLeft = 0;
  const std::uint8_t* end;
  // Bytes asked for past the end.
  std::int32_t overrun = 0;

  InputBitStream_Memory(const void* data, std::int32_t size)
      : cursor(static_cast<const std::uint8_t*>(data)),
        end(static_cast<const std::uint8_t*>(data) + (size > 0 ? size : 0)) {}

  // One bit.
  std::uint32_t getBit() {
    if (bitsLeft == 0) {
      bitBuffer = static_cast<std::uint32_t>(nextByte()) << 24;
      bitBuffer |= static_cast<std::uint32_t>(nextByte()) << 16;
      bitBuffer |= static_cast<std::uint32_t>(nextByte()) << 8;
      bitBuffer |= nextByte();
      bitsLeft = 32;
    }
    const std::uint32_t bit = bitBuffer >> 31;
    bitBuffer <<= 1;
    --bitsLeft;
    return bit;
  }

  // The next n bits (0 to 16) without taking them.
  std::uint32_t peekBits(std::int32_t n) {
    if (n <= 0) return 0;
    if (n > 16) JY_FATAL("bit look-ahead beyond 16 bits");
    if (bitsLeft < n) {
      std::uint32_t next = static_cast<std::uint32_t>(nextByte()) << 8;
      next |= nextByte();
      bitBuffer |= next << (16 - bitsLeft);
      bitsLeft += 16;
    }
    return bitBuffer >> (32 - n);
  }

  // Drops n bits already seen by peekBits (never more than are unread).
  void skipBits(std::int32_t n) {
    if (n > bitsLeft) n = bitsLeft;
    if (n <= 0) return;
    bitBuffer = n >= 32 ? 0 : bitBuffer << n;
    bitsLeft -= n;
  }

  // n bits (0 to 16) as a number, first bit highest.
  std::uint32_t getBits(std::int32_t n) {
    const std::uint32_t v = peekBits(n);
    skipBits(n);
    return v;
  }

  bool overran() const { return overrun > 0; }

 private:
  std::uint8_t nextByte() {
    if (cursor < end) return *cursor++;
    ++overrun;
    return 0;
  }
};

}  // namespace Jy
