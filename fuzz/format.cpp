// Patterns from outside (string tables) against a fixed parameter array: no
// placeholder may read or write outside the pattern, the parameters or the
// destination, and a fixed-capacity result is always a prefix of the
// unbounded one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Format.h"
#include "jy/core/Log.h"

namespace {

// Compares byte counts. A zero-length prefix skips memcmp, so the data pointer of an empty view is
// never read, and a prefix longer than the whole fails before any comparison.
bool isPrefix(const Jy::PureString& prefix, const Jy::PureString& whole) {
  return prefix.length <= whole.length &&
         (prefix.length == 0 ||
          std::memcmp(prefix.data, whole.data, static_cast<std::size_t>(prefix.length)) == 0);
}

bool isPrefix(const Jy::PureUcs2& prefix, const Jy::PureUcs2& whole) {
  // Lengths count 16-bit units, so the compared byte count is length times 2; for example, 5 units
  // compare 10 bytes.
  return prefix.length <= whole.length &&
         (prefix.length == 0 ||
          std::memcmp(prefix.data, whole.data, static_cast<std::size_t>(prefix.length) * 2) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger inputs are skipped, which also keeps the size within the int32 range used for the
  // pattern length.
  if (size > 8192) return 0;
  const Jy::PureString pattern(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
  JyFuzz::guard([&] {
    const std::uint16_t wideText[] = {0x54, 0xFC, 0x72, 0x20AC};
    const Jy::PureUcs2 wide(wideText, 4);
    const char chars[4] = {'a', 'b', 'c', 'd'};  // no terminator
    // The smallest int32, whose magnitude has no positive int32 counterpart.
    const int n = -2147483647 - 1;
    const float f = 1.5f;
    // The first bytes double as a float conversion taken from data.
    const Jy::ffloat converted(2.25f,
                               Jy::PureString(pattern.data, pattern.length < 12 ? pattern.length : 12));
    const Jy::fs32 padded(-7, 40, Jy::alignZero);
    const Jy::fu32 binary(0xA5u, 12, Jy::alignRight, 2);
    const Jy::fpointer pointer(data);
    const Jy::IString name(Jy::PureString("name"));
    const bool truth = true;

    const Jy::FormatParameter p8[] = {Jy::FormatParameter(n),         Jy::FormatParameter(f),
                                      Jy::FormatParameter(chars),     Jy::FormatParameter(wide),
                                      Jy::FormatParameter(converted), Jy::FormatParameter(padded),
                                      Jy::FormatParameter(binary),    Jy::FormatParameter(pointer),
                                      Jy::FormatParameter(name),      Jy::FormatParameter(truth)};
    // Derived from the array, so it stays 10 if entries are added or removed.
    const std::int32_t count8 = static_cast<std::int32_t>(sizeof p8 / sizeof p8[0]);

    Jy::String whole;
    whole.formatArray(pattern, count8, p8);
    if (whole.isNull()) std::abort();
    // Without a '%' there is no placeholder, so the result must equal the pattern; an empty input
    // passes whenever the result is also empty.
    if (std::memchr(data, '%', size) == nullptr && !(whole == pattern || (size == 0 && whole.length == 0))) {
      std::abort();
    }

    char buffer[24];
    Jy::StaticString cut(buffer, sizeof buffer);
    // formatBuffer returns the number of bytes written, which must fit the 24-byte capacity and
    // match the start of the unbounded result.
    cut.length = Jy::Private::formatBuffer(buffer, cut.capacity, pattern, count8, p8);
    if (cut.length > cut.capacity || !isPrefix(cut.view(), whole)) std::abort();

    Jy::EmbeddedString<16> embedded;
    // The same check with a 16-byte capacity, so more cut points are exercised.
    embedded.length = Jy::Private::formatBuffer(embedded.data, 16, pattern, count8, p8);
    if (!isPrefix(embedded.view(), whole)) std::abort();

    // The same bytes as a UTF-16 pattern.
    const Jy::FormatParameter_Ucs2 p16[] = {
        Jy::FormatParameter_Ucs2(n),         Jy::FormatParameter_Ucs2(f),
        Jy::FormatParameter_Ucs2(wide),      Jy::FormatParameter_Ucs2(chars),
        Jy::FormatParameter_Ucs2(converted), Jy::FormatParameter_Ucs2(padded)};
    const std::int32_t count16 = static_cast<std::int32_t>(sizeof p16 / sizeof p16[0]);
    Jy::Ucs2 wideCopy;
    // Odd sizes drop the last byte; 7 input bytes give 3 units, and 6 bytes are copied.
    wideCopy.allocate(static_cast<std::int32_t>(size / 2));
    // The copy runs only when there is at least one whole unit to fill.
    if (size >= 2) std::memcpy(wideCopy.writableData(), data, size / 2 * 2);
    Jy::Ucs2 wideWhole;
    Jy::Private::formatUcs2(wideWhole, wideCopy, count16, p16);
    std::uint16_t units[10];
    // With room for 10 units, the written count must not exceed 10, and what was written must
    // begin the unbounded UTF-16 result.
    const std::int32_t written = Jy::Private::formatUcs2Buffer(units, 10, wideCopy, count16, p16);
    if (written > 10 || !isPrefix(Jy::PureUcs2(units, written), wideWhole)) std::abort();

    // The 8-bit pattern into UTF-16 destinations: decoded as UTF-8, widened byte by byte.
    Jy::Ucs2 decoded;
    Jy::Private::formatUcs2(decoded, pattern, count16, p16);
    Jy::EmbeddedUcs2<8> widened;
    widened.length = Jy::Private::formatUcs2Buffer(widened.data, 8, pattern, count16, p16);
    // Only the bound is checked, because UTF-8 decoding and byte-by-byte widening give different
    // unit sequences for non-ASCII bytes.
    if (widened.length > 8) std::abort();

    // A log message built from the pattern reaches an output whole.
    struct Counting : Jy::LogOutput {
      // -1 means that no message has reached this output.
      std::int32_t length = -1;
      void write(const Jy::LogMessage& m) override { length = m.length; }
    } output;
    Jy::Log log(Jy::log, "fuzz", Jy::logDebug);
    log.addOutput(output);
    // The same pattern and parameters as the String result above, so the lengths can be compared.
    log.logArray(Jy::logError, pattern, count8, p8);
    // The logged message must have exactly the full formatted length, neither cut nor extended by
    // the log.
    if (output.length != whole.length) std::abort();
  });
  return 0;
}
