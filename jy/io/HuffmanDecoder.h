#pragma once

#include <cstdint>

#include "jy/containers/StaticArray.h"
#include "jy/io/InputBitStream_Memory.h"

namespace Jy {

// Table entry of the method-3 codes: the code length in bits 0-3 and the
// symbol in bits 4-15, so an alphabet has at most 4096 symbols and a code at
// most 15 bits. A length of 0 marks an entry that no code reaches.
struct HuffmanDecoderEntryT1 {
  static constexpr std::int32_t maxLength = 15;
  static constexpr std::int32_t maxSymbols = 4096;

  template <class Entry>
  static constexpr Entry make(std::int32_t length, std::int32_t symbol) {
    return static_cast<Entry>(length | symbol << 4);
  }
  template <class Entry>
  static constexpr std::int32_t length(Entry entry) {
    return entry & 15;
  }
  template <class Entry>
  static constexpr std::int32_t symbol(Entry entry) {
    return entry >> 4;
  }
};

// A code table indexed by the next codeBits bits of input: one lookup finds a
// symbol and how many bits its code takes.
//
// Codes are canonical from the longest length down: the first symbol of the
// longest length gets the all-zero code, and each shorter length starts where
// the longer ones left off, halved. Lengths A 1, B 2, C 2 give B = 00, C = 01,
// A = 1.
template <class Code, class Entry, class Format>
class HuffmanDecoder {
 public:
  Entry* table = nullptr;  // owned
  std::int32_t tableSize = 0;
  std::int32_t codeBits = 0;

  HuffmanDecoder() = default;
  ~HuffmanDecoder() { delete[] table; }
  HuffmanDecoder(const HuffmanDecoder&) = delete;
  HuffmanDecoder& operator=(const HuffmanDecoder&) = delete;

  // Builds the table from one code length per symbol (0: the symbol is not
  // used). wantedCodeBits 0 makes the table as wide as the longest code. The
  // table is reallocated only when its size changes; entries that no code
  // covers keep their contents (zero in a fresh table). False, with the table
  // unusable, when the lengths describe no code: a length out of range, more
  // symbols than an entry can name, a width below the longest code, or more
  // codes than the space of codeBits bits holds.
  bool buildFromLengths(const StaticArrayBase<int>& lengths, int wantedCodeBits) {
    if (lengths.count < 0 || lengths.count > Format::maxSymbols) return false;
    std::int32_t perLength[Format::maxLength + 1] = {};
    std::int32_t longest = 0;
    for (std::int32_t s = 0; s < lengths.count; ++s) {
      const int length = lengths.items[s];
      if (length < 0 || length > Format::maxLength) return false;
      if (length == 0) continue;
      ++perLength[length];
      if (length > longest) longest = length;
    }
    const std::int32_t bits = wantedCodeBits == 0 ? longest : wantedCodeBits;
    if (bits < longest || bits > Format::maxLength) return false;
    // The codes may leave part of the space unused, never claim more than all of it.
    std::int64_t space = 0;
    for (std::int32_t length = 1; length <= bits; ++length)
      space += std::int64_t{perLength[length]} << (bits - length);
    if (space > (std::int64_t{1} << bits)) return false;

    std::int32_t first[Format::maxLength + 1] = {};
    for (std::int32_t length = bits; length >= 2; --length) {
      first[length - 1] = (first[length] + perLength[length]) / 2;
    }

    const std::int32_t size = 1 << bits;
    if (size != tableSize) {
      delete[] table;
      table = new Entry[static_cast<std::size_t>(size)]();
      tableSize = size;
    }
    codeBits = bits;

    for (std::int32_t s = 0; s < lengths.count; ++s) {
      const std::int32_t length = lengths.items[s];
      if (length == 0) continue;
      const std::int32_t code = first[length]++;
      if (code >= (1 << length)) return false;
      const std::int32_t span = 1 << (bits - length);
      const Entry entry = Format::template make<Entry>(length, s);
      Entry* at = table + static_cast<Code>(code) * span;
      for (std::int32_t i = 0; i < span; ++i) at[i] = entry;
    }
    return true;
  }

  // The next symbol, its code consumed; -1 where no code leads or nothing was
  // built (nothing is consumed then).
  std::int32_t decode(InputBitStream_Memory& bits) const {
    if (table == nullptr) return -1;
    const Entry entry = table[bits.peekBits(codeBits)];
    const std::int32_t length = Format::length(entry);
    if (length == 0) return -1;
    bits.skipBits(length);
    return Format::symbol(entry);
  }

  void free() {
    delete[] table;
    table = nullptr;
    tableSize = 0;
    codeBits = 0;
  }
};

using HuffmanDecoderT1 = HuffmanDecoder<unsigned short, unsigned short, HuffmanDecoderEntryT1>;

}  // namespace Jy
