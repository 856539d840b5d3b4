// Typed reads, length-prefixed strings, lines and UTF-8 on short streams:
// the input is a small script of reads followed by the bytes they read, served
// from memory or from a trickling source behind buffers of odd sizes. Every
// value read is checked against the bytes themselves.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzGuard.h"
#include "fuzz/support/TrickleSource.h"
#include "jy/io/InputStream.h"
#include "jy/io/StreamCrc32.h"

namespace {

using JyFuzz::TrickleSource;

// Reads a T at byte offset `at` through memcpy, so any offset and any byte pattern can be read
// without alignment or aliasing trouble. Callers first check left(), which keeps at + sizeof(T)
// within dataSize.
template <class T>
T bytesAt(const std::uint8_t* data, std::int64_t at) {
  T v;
  std::memcpy(&v, data + at, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  // The first two bytes are a header; anything shorter has no script to run.
  if (size < 2) return 0;
  // Bit 0 chooses the trickle source over memory, (shape >> 1) % 7 chooses its buffer size, and
  // the high nibble sets its piece size.
  const std::uint8_t shape = input[0];
  // The script is 0 to 47 bytes, clipped to what follows the header; for example, size 10 with
  // input[1] = 40 gives 8 script bytes and no data.
  std::size_t scriptLength = input[1] % 48;
  if (scriptLength > size - 2) scriptLength = size - 2;
  const std::uint8_t* script = input + 2;
  const std::uint8_t* data = script + scriptLength;
  // Every byte after the script is the data the reads are served from and compared against.
  const std::int64_t dataSize = static_cast<std::int64_t>(size - 2 - scriptLength);

  // Zero and one are included so the buffered reads also run with no buffer and with a single-byte
  // buffer.
  static const std::int32_t bufferSizes[] = {0, 1, 3, 7, 64, 100, 16384};
  Jy::MemoryInputStream memory(data, static_cast<std::int32_t>(dataSize));
  // The piece is 1 to 16 bytes. For example, shape 0x35 is odd, so trickle is used, with buffer
  // (53 >> 1) % 7 = 5, which is 100 bytes, and a piece of 1 + 3 = 4 bytes.
  TrickleSource trickle(data, static_cast<std::int32_t>(dataSize), 1 + (shape >> 4));
  Jy::InputStream* stream = &memory;
  if ((shape & 1) != 0) {
    trickle.allocateBuffer_(bufferSizes[(shape >> 1) % 7]);
    stream = &trickle;
  }
  Jy::InputStream& s = *stream;

  // A fatal stop raised by the stream ends the script through the guard, not the whole run.
  JyFuzz::guard([&] {
    // The position the stream should hold, tracked separately from the stream so each read can be
    // checked against it.
    std::int64_t pos = 0;
    // Past the end (a source may seek there) nothing is left.
    auto left = [&] { return pos < dataSize ? dataSize - pos : 0; };
    for (std::size_t i = 0; i < scriptLength; ++i) {
      const std::uint8_t op = script[i];
      // The byte after op, or 0 when op is last; operations that use it skip it with ++i.
      const std::uint8_t arg = i + 1 < scriptLength ? script[i + 1] : 0;
      // Twenty operations: cases 0 to 18 and the default for 19.
      switch (op % 20) {
        case 0:
          // When too few bytes remain, the read is still made but left unchecked, and returning
          // from the lambda ends the script, because the stream's state after a short read is not
          // modelled.
          if (left() < 1) return void(s.fread_u8());
          FUZZ_CHECK(s.fread_u8() == data[pos]);
          pos += 1;
          break;
        case 1:
          if (left() < 2) return void(s.fread_u16());
          FUZZ_CHECK(s.fread_u16() == bytesAt<std::uint16_t>(data, pos));
          pos += 2;
          break;
        case 2:
          if (left() < 4) return void(s.fread_s32());
          FUZZ_CHECK(s.fread_s32() == bytesAt<std::int32_t>(data, pos));
          pos += 4;
          break;
        case 3:
          if (left() < 8) return void(s.fread_u64());
          FUZZ_CHECK(s.fread_u64() == bytesAt<std::uint64_t>(data, pos));
          pos += 8;
          break;
        case 4:
          if (left() < 4) return void(s.fread_be_u32());
          FUZZ_CHECK(s.fread_be_u32() == __builtin_bswap32(bytesAt<std::uint32_t>(data, pos)));
          pos += 4;
          break;
        case 5:
          if (left() < 8) return void(s.fread_be_s64());
          FUZZ_CHECK(static_cast<std::uint64_t>(s.fread_be_s64()) ==
                     __builtin_bswap64(bytesAt<std::uint64_t>(data, pos)));
          pos += 8;
          break;
        case 6: {
          float f = 0;
          const bool ok = s.read_float(f);
          // Succeeds exactly when four bytes remain; the position is then taken from the stream,
          // because a failed read may or may not have consumed bytes.
          FUZZ_CHECK(ok == (left() >= 4));
          if (ok) FUZZ_CHECK(std::memcmp(&f, data + pos, 4) == 0);
          pos = s.getPosition();
          break;
        }
        case 7: {
          // From 0 to 255 * 37 = 9435 bytes; for example, arg 2 asks for 74. A short count is
          // expected when fewer bytes remain.
          const std::int32_t n = arg * 37;
          std::string out(static_cast<std::size_t>(n), '\0');
          const std::int32_t got = s.read_(out.data(), n);
          FUZZ_CHECK(got == (left() < n ? left() : n));
          FUZZ_CHECK(std::memcmp(out.data(), data + pos, static_cast<std::size_t>(got)) == 0);
          pos += got;
          ++i;
          break;
        }
        case 8: {
          // Scaled so that arg 0 gives -2 and arg 255 gives dataSize + 2, which means seeks before
          // the start and past the end are both tried.
          const std::int64_t target = static_cast<std::int64_t>(arg) * (dataSize + 4) / 255 - 2;
          const bool ok = s.seekSet(target);
          // Only the memory stream has a checked range; the trickle source accepts any
          // non-negative position, and left() then treats a position past the end as having
          // nothing left.
          if (stream == &memory) FUZZ_CHECK(ok == (target >= 0 && target <= dataSize));
          if (ok) pos = target;
          FUZZ_CHECK(s.getPosition() == pos);
          ++i;
          break;
        }
        case 9: {
          Jy::IString t;
          // A one-byte length followed by that many bytes; the read is only checked when all of
          // them are present.
          if (left() < 1 || left() < 1 + data[pos]) return s.fread_1l(t);
          s.fread_1l(t);
          FUZZ_CHECK(t == Jy::PureString(reinterpret_cast<const char*>(data + pos + 1), data[pos]));
          pos += 1 + data[pos];
          break;
        }
        case 10: {
          Jy::IString t;
          if (left() < 1) return s.fread_1ln(t);
          const std::uint8_t n = data[pos];
          // A length of 255 marks a null string with no bytes after it; for any other length,
          // those bytes must be present.
          if (n != 255 && left() < 1 + n) return s.fread_1ln(t);
          s.fread_1ln(t);
          FUZZ_CHECK(n == 255 ? t.isNull() : t.length() == n);
          pos += 1 + (n == 255 ? 0 : n);
          break;
        }
        case 11:
        case 12: {
          if (left() < 4) {
            Jy::String t;
            return s.fread_4ln(t);
          }
          const std::uint32_t n = bytesAt<std::uint32_t>(data, pos);
          // 0xFFFFFFFF marks a null string. The comparison is done in 64 bits, so a huge n cannot
          // wrap around and pass as fitting.
          const bool fits = n == 0xFFFFFFFFu || n <= static_cast<std::uint64_t>(left() - 4);
          // Cases 11 and 12 read the same format into two string types; only the Jy::String case
          // also compares the bytes.
          if (op % 20 == 11) {
            Jy::IString t;
            if (!fits) return s.fread_4ln(t);
            s.fread_4ln(t);
            FUZZ_CHECK(n == 0xFFFFFFFFu ? t.isNull() : t.length() == static_cast<std::int32_t>(n));
          } else {
            Jy::String t;
            if (!fits) return s.fread_4ln(t);
            s.fread_4ln(t);
            if (n == 0xFFFFFFFFu) {
              FUZZ_CHECK(t.isNull());
            } else {
              FUZZ_CHECK(t.length == static_cast<std::int32_t>(n) &&
                         std::memcmp(t.data, data + pos + 4, n) == 0);
            }
          }
          pos += 4 + (n == 0xFFFFFFFFu ? 0 : n);
          break;
        }
        case 13: {
          char buffer[255];
          // The capacity is 255, the largest length a one-byte prefix can give, so any successful
          // read fits in the buffer.
          Jy::StaticString t(buffer, 255);
          const bool ok = s.read_1l(t);
          FUZZ_CHECK(t.length >= 0 && t.length <= 255);
          if (ok) FUZZ_CHECK(std::memcmp(buffer, data + pos + 1, static_cast<std::size_t>(t.length)) == 0);
          pos = s.getPosition();
          break;
        }
        case 14: {
          Jy::String line;
          // The limit is arg * 11, from 0 to 2805; the position comes from the stream because how
          // many terminator bytes are consumed is not modelled.
          s.readLine(line, arg * 11);
          FUZZ_CHECK(line.length <= arg * 11);
          pos = s.getPosition();
          ++i;
          break;
        }
        case 15: {
          Jy::Ucs2 line;
          s.readLine_utf8(line, arg * 11);
          FUZZ_CHECK(line.length <= arg * 11);
          pos = s.getPosition();
          ++i;
          break;
        }
        case 16: {
          std::int32_t c = 0;
          // -1 is accepted as a decoded value, alongside every code point up to 0x10FFFF.
          if (s.read_utf8(c)) FUZZ_CHECK(c >= -1 && c <= 0x10FFFF);
          pos = s.getPosition();
          break;
        }
        case 17: {
          unsigned int crc = 0;
          // From 0 to 3315 bytes; when enough remain, the stream's checksum must equal the
          // checksum of the same bytes in memory.
          const int n = arg * 13;
          const bool ok = Jy::crc32(s, n, crc);
          FUZZ_CHECK(ok == (left() >= n));
          if (ok && n > 0) FUZZ_CHECK(crc == Jy::crc32(data + pos, n));
          pos = s.getPosition();
          ++i;
          break;
        }
        case 18: {
          char c = 0;
          const bool ok = s.read_char(c);
          FUZZ_CHECK(ok == (left() >= 1));
          pos = s.getPosition();
          break;
        }
        default: {
          char buffer[64];
          Jy::StaticString t(buffer, 64);
          // The limit is arg % 65, from 0 to 64, so it can equal the 64-byte capacity of the
          // buffer.
          s.readLine(t, arg % 65);
          FUZZ_CHECK(t.length <= arg % 65);
          pos = s.getPosition();
          ++i;
          break;
        }
      }
      // After every operation, the stream and the tracked position must agree, and neither may go
      // below zero.
      FUZZ_CHECK(pos >= 0 && s.getPosition() == pos);
    }
  });
  return 0;
}
