/*
 * Encodes bytes as Base64 text and decodes such text back. Decoding goes through Reader, which
 * yields alphabet values one at a time, skips other bytes and stops at "=". decodedLength counts
 * those values, and decode turns each run of four into three bytes and a shorter last run into one
 * or two. The Malformed setting decides whether bad text stops the program or gives -1, which is
 * all that separates the plain forms from the e forms.
 */
#include "jy/core/Base64.h"

#include <array>
#include <climits>

#include "jy/base/Fatal.h"

namespace Jy {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reverse table: each alphabet character maps to its index, and every other byte, "=" included,
// maps to -1.
constexpr std::array<std::int8_t, 256> makeValues() {
  std::array<std::int8_t, 256> values{};
  for (auto& v : values) v = -1;
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}

constexpr std::array<std::int8_t, 256> kValues = makeValues();

int valueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

// Reads the text group by group; every access stays inside [data, data + length).
class Reader {
 public:
  // A null or empty text makes end_ equal p_, so next() answers -1 at once.
  explicit Reader(const ConstString& text)
      : p_(text.data), end_(text.data != nullptr && text.length > 0 ? text.data + text.length : text.data) {}

  // The next alphabet value, skipping other bytes; -1 at the end or at "=".
  int next() {
    while (p_ != end_) {
      const char c = *p_;
      // The "=" is not consumed, so every later call answers -1 as well.
      if (c == '=') return -1;
      ++p_;
      const int v = valueOf(c);
      if (v >= 0) return v;
    }
    return -1;
  }

  bool exhausted() const { return p_ == end_; }

 private:
  const char* p_;
  const char* end_;
};

enum class Malformed { Stop, Report };

// Counts alphabet characters up to the first "="; -1 for a lone last character.
std::int32_t decodedLength(ConstString text, Malformed onMalformed) {
  std::int64_t count = 0;
  Reader reader(text);
  while (reader.next() >= 0) ++count;
  const std::int64_t remainder = count % 4;
  if (remainder == 1) {
    if (onMalformed == Malformed::Stop) JY_FATAL("Base64 text ends with a single character");
    return -1;
  }
  // Ten values, for example, give two full groups of 6 bytes plus 1 byte from the remaining 2, so
  // 7; a remainder of 3 would add 2 bytes.
  return static_cast<std::int32_t>(count / 4 * 3 + (remainder == 3 ? 2 : remainder == 2 ? 1 : 0));
}

// Decodes into out; with capacity >= 0 nothing goes past it (answers -1).
std::int32_t decode(std::uint8_t* out, std::int64_t capacity, ConstString text, Malformed onMalformed) {
  Reader reader(text);
  std::int64_t written = 0;
  const auto put = [&](std::uint8_t byte) {
    // A negative capacity means no limit, which only getBase64Decoded passes; bytes already
    // written stay when a put is refused.
    if (capacity >= 0 && written >= capacity) return false;
    out[written++] = byte;
    return true;
  };
  for (;;) {
    const int a = reader.next();
    if (a < 0) break;
    const int b = reader.next();
    if (b < 0) {
      if (onMalformed == Malformed::Stop) JY_FATAL("Base64 group ends after its first character");
      return -1;
    }
    // The first byte takes all six bits of a and the top two of b; the next joins b's low four
    // with c's top four, the last c's low two with d.
    if (!put(static_cast<std::uint8_t>(a << 2 | b >> 4))) return -1;
    const int c = reader.next();
    if (c < 0) break;
    if (!put(static_cast<std::uint8_t>((b & 0x0F) << 4 | c >> 2))) return -1;
    const int d = reader.next();
    if (d < 0) break;
    if (!put(static_cast<std::uint8_t>((c & 0x03) << 6 | d))) return -1;
    if (reader.exhausted()) break;
  }
  return static_cast<std::int32_t>(written);
}

}  // namespace

String getBase64Encoded(const void* data, std::int32_t count, std::int32_t lineLength) {
  String result;
  if (count <= 0) return result;
  const auto* in = static_cast<const std::uint8_t*>(data);
  // 4 bytes, for example, give 2 groups, the second holding one byte and so ending in "==".
  const std::int64_t groups = (static_cast<std::int64_t>(count) + 2) / 3;
  // Lines hold whole groups; a line length that is not a multiple of 4 is
  // rounded up, and none at all means one line.
  const std::int64_t groupsPerLine =
      lineLength > 0 ? (static_cast<std::int64_t>(lineLength) + 3) / 4 : groups;
  // With lineLength 76, 19 groups fit a line; 60 bytes make 20 groups, so one break and 20 × 4 + 2
  // = 82 characters.
  const std::int64_t breaks = (groups - 1) / groupsPerLine;
  const std::int64_t total = groups * 4 + breaks * 2;
  if (total > INT32_MAX) JY_FATAL("Base64 text too long");
  result.allocate(static_cast<std::int32_t>(total));
  char* o = result.writableData();
  std::int64_t onLine = 0;
  for (std::int64_t g = 0; g < groups; ++g) {
    if (onLine == groupsPerLine) {
      *o++ = '\r';
      *o++ = '\n';
      onLine = 0;
    }
    ++onLine;
    const std::int64_t at = g * 3;
    const std::int64_t left = count - at;
    const std::uint32_t b0 = in[at];
    // Missing bytes read as zero; the characters that only they would fill become "=" below.
    const std::uint32_t b1 = left > 1 ? in[at + 1] : 0;
    const std::uint32_t b2 = left > 2 ? in[at + 2] : 0;
    const std::uint32_t bits = b0 << 16 | b1 << 8 | b2;
    *o++ = kAlphabet[bits >> 18 & 0x3F];
    *o++ = kAlphabet[bits >> 12 & 0x3F];
    *o++ = left > 1 ? kAlphabet[bits >> 6 & 0x3F] : '=';
    *o++ = left > 2 ? kAlphabet[bits & 0x3F] : '=';
  }
  return result;
}

std::int32_t getBase64DecodedLength(ConstString text) { return decodedLength(text, Malformed::Stop); }

std::int32_t egetBase64DecodedLength(ConstString text) { return decodedLength(text, Malformed::Report); }

std::int32_t getBase64Decoded(void* out, ConstString text) {
  return decode(static_cast<std::uint8_t*>(out), -1, text, Malformed::Stop);
}

std::int32_t egetBase64Decoded(void* out, std::int32_t capacity, ConstString text) {
  // Checked here because decode takes a negative capacity to mean no limit.
  if (capacity < 0) return -1;
  return decode(static_cast<std::uint8_t*>(out), capacity, text, Malformed::Report);
}

}  // namespace Jy
