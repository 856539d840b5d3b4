#pragma once

#include <cstdint>
#include <limits>

namespace Jy {

// Code table of method-2 blocks: codes of up to 10 bits are found with one
// lookup in `table`, indexed by the next 10 bits of input; longer codes (up
// to 16 bits) continue through node pairs of `tree`, one input bit per step.
//
// An entry of `table` or `tree` that is 0 or more is a symbol; a negative
// entry -n leads to the pair tree[n], tree[n + 1], of which the next bit
// chooses the first (0) or the second (1). `noCode` marks entries that no
// code reaches.
//
// Codes are canonical as in deflate: the first code of length 1 is 0, the
// first of length L + 1 is (first of L + count of L) * 2, and the codes of one
// length go to the symbols in symbol order.
//
// The object holds no pointers and is meant to live on the stack.
class HuffmanDecoderr16 {
 public:
  static constexpr std::int32_t maxSymbols = 512;
  static constexpr std::int32_t tableBits = 10;
  static constexpr std::int32_t maxCodeLength = 16;
  static constexpr std::int16_t noCode = std::numeric_limits<std::int16_t>::min();
  // Every code longer than tableBits adds at most one node pair per further
  // bit; pairs start at index 2 so that -n is never 0 (a symbol).
  static constexpr std::int32_t firstNode = 2;
  static constexpr std::int32_t treeSize = firstNode + 2 * maxSymbols * (maxCodeLength - tableBits);

  std::int32_t count = 0;  // symbols of the alphabet
  std::uint8_t lengths[maxSymbols];
  std::int16_t table[1 << tableBits];
  std::int16_t tree[treeSize];

  // No code yet: every lookup finds nothing. The tree is filled as build
  // needs it.
  HuffmanDecoderr16() {
    for (std::int16_t& entry : table) entry = noCode;
  }

  // Builds `table` and `tree` from `count` and `lengths`. False when they
  // describe no prefix code: a count or length out of range, or more codes
  // than fit. A code that only partly fills the space is accepted; inputs
  // that reach none of its codes decode to nothing (see lookup).
  bool build();

  // The symbol whose code begins the 16 bits given (first bit highest), or
  // -1 where no code leads. Its code length is lengths[symbol].
  std::int32_t lookup(std::uint32_t next16) const {
    std::int32_t entry = table[next16 >> (16 - tableBits)];
    std::int32_t bit = 16 - tableBits - 1;
    while (entry < 0) {
      if (entry == noCode || bit < 0) return -1;
      entry = tree[-entry + static_cast<std::int32_t>((next16 >> bit) & 1u)];
      --bit;
    }
    return entry;
  }
};

}  // namespace Jy
