#pragma once

#include <cstdint>

namespace Jy {

// Walking, decoding and encoding UTF-8. UTF-16 text is treated as UCS-2: the
// encoder encodes every unit by itself, so surrogates become 3-byte sequences.
class Utf8Util {
 public:
  // What the validating decoder answers for a bad sequence.
  static constexpr std::uint32_t kInvalid = 0xFFFFFFFFu;

  // Pointer after the character starting at p, judged by its first byte alone
  // (no bound and no look at the following bytes).
  static const char* advance(const char* p);
  static const char* advance(const char* p, std::int32_t n);
  // Bytes the first byte announces: 1 to 4.
  static std::int32_t sequenceLength(unsigned char first);

  // Lenient: nothing is validated and no end is tested; for text already
  // validated or counted with advance.
  static std::uint32_t getAndAdvance(const char*& p);
  // Validating: kInvalid for a bad sequence (over-long forms, bad continuation
  // bytes, values above U+10FFFF, truncation at `end`); never reads at or past
  // `end`, and the pointer never passes it.
  static std::uint32_t getAndAdvance(const char*& p, const char* end);

  // Writes the UTF-8 form of the units; -1 when it does not fit `capacity`
  // (bytes of the units before stay written).
  static std::int32_t encode(const std::uint16_t* units, std::int32_t count, std::uint8_t* out,
                             std::int32_t capacity);
  // Bytes encode needs.
  static std::int32_t encodedSize(const std::uint16_t* units, std::int32_t count);
};

}  // namespace Jy
