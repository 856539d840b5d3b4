// The Huffman table builders on random code lengths: a build either refuses
// the lengths or yields a table whose every lookup stays inside it, names a
// symbol of the alphabet with a code of the right length, and finds each
// symbol's canonical code.
//
// Input: selector, then one code length per byte, then bits to decode.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "jy/io/HuffmanDecoder.h"
#include "jy/io/HuffmanDecoderr16.h"
#include "jy/io/InputBitStream_Memory.h"

namespace {

// Kraft sum of the lengths, in units of 2^-maxLength.
std::int64_t codeSpace(const std::vector<int>& lengths, int maxLength) {
  std::int64_t space = 0;
  for (int l : lengths) {
    if (l > 0 && l <= maxLength) space += std::int64_t{1} << (maxLength - l);
  }
  return space;
}

void fuzzMethod3(std::vector<int> lengths, int wantedBits, const std::uint8_t* bitsData,
                 std::int32_t bitsSize) {
  Jy::HuffmanDecoderT1 decoder;
  const bool built = decoder.buildFromLengths(
      Jy::StaticArray<int>(lengths.data(), static_cast<std::int32_t>(lengths.size())), wantedBits);
  bool inRange = lengths.size() <= 4096;
  for (int l : lengths) inRange = inRange && l >= 0 && l <= 15;
  if (inRange && wantedBits == 0 && codeSpace(lengths, 15) <= (1 << 15)) FUZZ_CHECK(built);
  if (!built) return;
  FUZZ_CHECK(decoder.tableSize == 1 << decoder.codeBits);

  // A complete code: every symbol's code (longest lengths first) leads to it.
  if (codeSpace(lengths, 15) == (1 << 15) && wantedBits == 0) {
    int longest = 0;
    std::int32_t perLength[16] = {};
    for (int l : lengths) {
      if (l > 0) ++perLength[l];
      if (l > longest) longest = l;
    }
    std::int32_t first[16] = {};
    for (int l = longest; l >= 2; --l) first[l - 1] = (first[l] + perLength[l]) / 2;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      const int l = lengths[s];
      if (l == 0) continue;
      const std::uint32_t code = static_cast<std::uint32_t>(first[l]++) << (32 - l);
      const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(code >> 24),
                                     static_cast<std::uint8_t>(code >> 16),
                                     static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
      Jy::InputBitStream_Memory bits(bytes, 4);
      FUZZ_CHECK(decoder.decode(bits) == static_cast<std::int32_t>(s));
    }
  }

  Jy::InputBitStream_Memory bits(bitsData, bitsSize);
  for (int i = 0; i < 4096 && !bits.overran(); ++i) {
    const std::int32_t symbol = decoder.decode(bits);
    if (symbol < 0) {
      bits.skipBits(1);
      continue;
    }
    FUZZ_CHECK(symbol < static_cast<std::int32_t>(lengths.size()));
    FUZZ_CHECK(lengths[static_cast<std::size_t>(symbol)] > 0);
  }
}

void fuzzMethod2(const std::vector<int>& lengths, const std::uint8_t* bitsData, std::int32_t bitsSize) {
  Jy::HuffmanDecoderr16 decoder;
  decoder.count = static_cast<std::int32_t>(lengths.size());
  for (std::size_t s = 0; s < lengths.size() && s < 512; ++s)
    decoder.lengths[s] = static_cast<std::uint8_t>(lengths[s]);
  const bool built = decoder.build();
  bool inRange = lengths.size() <= 512;
  for (int l : lengths) inRange = inRange && l <= 16;
  const bool fits = codeSpace(lengths, 16) <= (1 << 16);
  if (inRange) FUZZ_CHECK(built == fits);
  if (!inRange && lengths.size() <= 512) FUZZ_CHECK(!built);
  if (!built) return;

  // Canonical codes as deflate assigns them: each leads to its symbol.
  std::int32_t perLength[17] = {};
  for (int l : lengths) {
    if (l > 0) ++perLength[l];
  }
  std::uint32_t next[17] = {};
  for (int l = 2; l <= 16; ++l) next[l] = (next[l - 1] + static_cast<std::uint32_t>(perLength[l - 1])) << 1;
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int l = lengths[s];
    if (l == 0) continue;
    const std::uint32_t code = next[l]++;
    FUZZ_CHECK(decoder.lookup(code << (16 - l)) == static_cast<std::int32_t>(s));
    FUZZ_CHECK(decoder.lookup((code << (16 - l)) | ((1u << (16 - l)) - 1)) == static_cast<std::int32_t>(s));
  }
  for (std::int32_t i = 0; i + 1 < bitsSize; ++i) {
    const std::int32_t symbol =
        decoder.lookup(static_cast<std::uint32_t>(bitsData[i] << 8 | bitsData[i + 1]));
    FUZZ_CHECK(symbol < decoder.count);
    if (symbol >= 0) FUZZ_CHECK(decoder.lengths[symbol] > 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t selector = input[0];
  const std::size_t count = (input[1] | input[2] << 8) % 4200;
  if (size < 3 + count) return 0;
  std::vector<int> lengths(count);
  const bool method3 = (selector & 1) != 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = input[3 + i];
    // Mostly sensible lengths, now and then one out of range.
    if ((b & 0xE0) == 0xE0) {
      lengths[i] = method3 ? b - 0xF0 : 17 + (b & 3);
    } else {
      lengths[i] = b % (method3 ? 16 : 17);
    }
  }
  const std::uint8_t* bits = input + 3 + count;
  const auto bitsSize = static_cast<std::int32_t>(size - 3 - count);
  JyFuzz::guard([&] {
    if (method3) {
      fuzzMethod3(lengths, (selector >> 1) % 4 == 0 ? 0 : (selector >> 1) % 17, bits, bitsSize);
    } else {
      fuzzMethod2(lengths, bits, bitsSize);
    }
  });
  return 0;
}
