#include "jy/io/JyzBlockDecoders.h"

#include <cstring>
#include <memory>

#include "jy/io/HuffmanDecoderr16.h"
#include "jy/io/JyzFormat.h"

namespace Jy {

using namespace JyzFormat;

namespace {

// Copies a match inside the block's output; it may overlap what it produces.
inline void copyWithin(std::uint8_t* out, std::int32_t produced, std::int32_t distance, std::int32_t length) {
  std::uint8_t* to = out + produced;
  const std::uint8_t* from = to - distance;
  // Most matches are short: a call to memcpy costs more than the loop.
  if (distance >= length && length > 32) {
    std::memcpy(to, from, static_cast<std::size_t>(length));
  } else {
    for (std::int32_t k = 0; k < length; ++k) to[k] = from[k];
  }
}

// The bit reader of method 2: bits most significant first, a 32-bit buffer
// refilled 16 bits at a time whenever 16 or fewer are left. Bytes past the
// body read as zeros; `position` still counts them, so the reader can tell
// whether a consumed bit lay beyond the body.
class T1Bits {
 public:
  T1Bits(const std::uint8_t* data, std::int32_t size) : data_(data), size_(size) { refill(); }

  // The next 16 bits, first bit highest.
  std::uint32_t peek16() const { return buffer_ >> 16; }

  void skip(std::int32_t n) {
    buffer_ <<= n;
    left_ -= n;
    refill();
  }

  // n bits (0 to 16) as a number.
  std::uint32_t get(std::int32_t n) {
    if (n == 0) return 0;
    const std::uint32_t value = buffer_ >> (32 - n);
    skip(n);
    return value;
  }

  // n bits (0 to 24) as a number.
  std::uint32_t getWide(std::int32_t n) {
    if (n <= 16) return get(n);
    const std::uint32_t high = get(n - 16);
    return high << 16 | get(16);
  }

  // Whether every consumed bit lay inside the body.
  bool within() const {
    return static_cast<std::int64_t>(position_) * 8 - left_ <= static_cast<std::int64_t>(size_) * 8;
  }
  bool pastBody() const { return position_ > size_; }

  // The index of the first whole byte after the consumed bits.
  std::int32_t nextWholeByte() const {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(position_) * 8 - left_ + 7) / 8);
  }

  // Continues with the bits of the byte at index.
  void restartAt(std::int32_t index) {
    position_ = index;
    buffer_ = 0;
    left_ = 0;
    refill();
  }

 private:
  void refill() {
    while (left_ <= 16) {
      const std::uint32_t pair = static_cast<std::uint32_t>(nextByte()) << 8 | nextByte();
      buffer_ |= pair << (16 - left_);
      left_ += 16;
    }
  }
  std::uint8_t nextByte() {
    if (position_ < size_) return data_[position_++];
    // Stops counting far enough past the body for `within` to stay exact.
    if (position_ < size_ + 8) ++position_;
    return 0;
  }

  const std::uint8_t* data_;
  std::int32_t size_;
  std::int32_t position_ = 0;
  std::uint32_t buffer_ = 0;
  std::int32_t left_ = 0;
};

// One symbol through a method-2 table; -1 where no code leads.
inline std::int32_t decodeT1(T1Bits& bits, const HuffmanDecoderr16& decoder) {
  const std::int32_t symbol = decoder.lookup(bits.peek16());
  if (symbol >= 0) bits.skip(decoder.lengths[symbol]);
  return symbol;
}

// Run-length coded code lengths of one method-2 table; a run that passes the
// table's end is cut there. lastNonzero carries over to the next table.
bool readT1Lengths(T1Bits& bits, const HuffmanDecoderr16& codeLengths, std::uint8_t* lengths,
                   std::int32_t total, std::int32_t& lastNonzero) {
  std::int32_t i = 0;
  while (i < total) {
    const std::int32_t symbol = decodeT1(bits, codeLengths);
    if (symbol < 0) return false;
    if (symbol <= 15) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      if (symbol != 0) lastNonzero = symbol;
      continue;
    }
    std::int32_t run;
    std::int32_t value = 0;
    if (symbol == 16) {
      run = static_cast<std::int32_t>(bits.get(2)) + 3;
      value = lastNonzero;
    } else if (symbol == 17) {
      run = static_cast<std::int32_t>(bits.get(3)) + 3;
    } else {
      run = static_cast<std::int32_t>(bits.get(7)) + 11;
    }
    if (run > total - i) run = total - i;
    std::memset(lengths + i, value, static_cast<std::size_t>(run));
    i += run;
    if (bits.pastBody() && !bits.within()) return false;
  }
  return bits.within();
}

}  // namespace

// ---------------------------------------------------------------- method 2

bool jyzDecompressT1(const unsigned char* body, int bodySize, unsigned char* destination, int n) {
  if (n < 0 || bodySize < 0) return false;
  T1Bits bits(body, bodySize);
  // The three tables stay on the stack: no heap memory per block.
  HuffmanDecoderr16 codeLengths;
  HuffmanDecoderr16 literals;
  HuffmanDecoderr16 distances;
  std::int32_t produced = 0;

  while (produced < n) {
    std::int32_t length;
    if (bits.get(1) == 0) {
      length = (static_cast<std::int32_t>(bits.get(9)) + 1) * t1ShortLengthUnit;
    } else {
      length = static_cast<std::int32_t>(bits.getWide(24));
    }
    const bool compressed = bits.get(1) != 0;
    if (!bits.within() || length == 0 || length > n - produced) return false;

    if (!compressed) {
      const std::int32_t start = bits.nextWholeByte();
      if (start > bodySize || length > bodySize - start) return false;
      std::memcpy(destination + produced, body + start, static_cast<std::size_t>(length));
      produced += length;
      bits.restartAt(start + length);
      continue;
    }

    codeLengths.count = codeLengthSymbols;
    for (std::int32_t s = 0; s < codeLengthSymbols; ++s)
      codeLengths.lengths[s] = static_cast<std::uint8_t>(bits.get(3));
    if (!codeLengths.build()) return false;
    std::int32_t lastNonzero = 0;
    literals.count = t1LiteralLengthSymbols;
    distances.count = t1DistanceSymbols;
    if (!readT1Lengths(bits, codeLengths, literals.lengths, t1LiteralLengthSymbols, lastNonzero) ||
        !readT1Lengths(bits, codeLengths, distances.lengths, t1DistanceSymbols, lastNonzero) ||
        !literals.build() || !distances.build()) {
      return false;
    }

    std::int32_t recent[t1RecentDistances] = {1, 1, 1, 1};
    const std::int32_t end = produced + length;
    while (produced < end) {
      const std::int32_t symbol = decodeT1(bits, literals);
      if (symbol < 0) return false;
      if (symbol < 256) {
        destination[produced++] = static_cast<std::uint8_t>(symbol);
      } else {
        const std::int32_t matchLength = symbol - (256 - t1MinMatch);
        const std::int32_t code = decodeT1(bits, distances);
        if (code < 0) return false;
        std::int32_t distance;
        if (code < t1RecentDistances) {
          distance = recent[code];
          for (std::int32_t k = code; k > 0; --k) recent[k] = recent[k - 1];
        } else {
          const std::int32_t slot = (code - t1RecentDistances) >> 3;
          const auto extra = static_cast<std::int32_t>(bits.getWide(t1ExtraBits(slot)));
          distance = t1SlotBases[slot] + extra * 8 + ((code - t1RecentDistances) & 7);
          for (std::int32_t k = t1RecentDistances - 1; k > 0; --k) recent[k] = recent[k - 1];
        }
        recent[0] = distance;
        if (distance > produced || matchLength > end - produced) return false;
        copyWithin(destination, produced, distance, matchLength);
        produced += matchLength;
      }
      if (bits.pastBody() && !bits.within()) return false;
    }
  }
  return bits.within();
}

// ---------------------------------------------------------------- method 4

bool jyzDecompressT2(const unsigned char* body, int bodySize, unsigned char* destination, int n) {
  if (n < 0 || bodySize < 0) return false;
  std::int32_t p = 0;
  std::int32_t produced = 0;
  while (produced < n) {
    if (bodySize - p < 2) return false;
    const std::int32_t count = body[p] | (body[p + 1] & 15) << 8;
    const std::int32_t kind = body[p + 1] >> 4;
    p += 2;

    if (kind == 0) {
      const std::int32_t length = count + 1;
      if (length > n - produced || length > bodySize - p) return false;
      std::memcpy(destination + produced, body + p, static_cast<std::size_t>(length));
      p += length;
      produced += length;
      continue;
    }

    if (count == 0) return false;
    const std::int32_t width = t2FieldWidth(kind);
    const std::int32_t fieldMask = (1 << width) - 1;
    const std::int32_t scale = t2Scale(kind);
    std::int32_t tokens = count;
    while (tokens > 0) {
      if (p >= bodySize) return false;
      std::uint32_t tokenFlags = body[p++];
      const std::int32_t group = tokens < 8 ? tokens : 8;
      tokens -= group;
      for (std::int32_t k = 0; k < group; ++k, tokenFlags >>= 1) {
        if ((tokenFlags & 1u) == 0) {
          if (p >= bodySize || produced >= n) return false;
          destination[produced++] = body[p++];
          continue;
        }
        if (bodySize - p < 2) return false;
        const std::int32_t v = body[p] | body[p + 1] << 8;
        p += 2;
        const std::int32_t distance = ((v & fieldMask) + 1) * scale;
        const std::int32_t length = (v >> width) + t2MinMatch;
        if (distance > produced || length > n - produced) return false;
        copyWithin(destination, produced, distance, length);
        produced += length;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- method 3 tables

bool read_m1(InputBitStream_Memory& bits, HuffmanDecoderT1& decoder) {
  const auto count = static_cast<std::int32_t>(bits.getBits(16));
  if (count > m3MaxSymbols) return false;
  int codeLengthLengths[codeLengthSymbols];
  for (int& length : codeLengthLengths) length = static_cast<int>(bits.getBits(3));
  HuffmanDecoderT1 codeLengths;
  if (!codeLengths.buildFromLengths(StaticArray<int>(codeLengthLengths, codeLengthSymbols), 0)) return false;

  auto lengths = std::make_unique<int[]>(static_cast<std::size_t>(count));
  std::int32_t previous = 0;
  std::int32_t i = 0;
  while (i < count) {
    const std::int32_t symbol = codeLengths.decode(bits);
    if (symbol < 0) return false;
    if (symbol <= 15) {
      lengths[static_cast<std::size_t>(i++)] = symbol;
      previous = symbol;
    } else {
      std::int32_t run;
      std::int32_t value = 0;
      if (symbol == 16) {
        run = static_cast<std::int32_t>(bits.getBits(2)) + 3;
        value = previous;
      } else if (symbol == 17) {
        run = static_cast<std::int32_t>(bits.getBits(3)) + 3;
      } else {
        run = static_cast<std::int32_t>(bits.getBits(7)) + 11;
      }
      // A valid description ends exactly at count.
      if (run > count - i) return false;
      for (std::int32_t k = 0; k < run; ++k) lengths[static_cast<std::size_t>(i++)] = value;
    }
    if (!withinBody(bits)) return false;
  }
  if (!withinBody(bits)) return false;
  return decoder.buildFromLengths(StaticArray<int>(lengths.get(), count), 0);
}

}  // namespace Jy
