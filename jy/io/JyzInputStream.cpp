/*
 * Implements the reading side of JyzInputStream. setStream prepares the buffers of the entry's
 * method and resets all per-entry state, and the owner attaches a companion afterwards. lread then
 * pulls block headers from source, checks their codes and sizes, and either defers a block that
 * does not fit the request (pendingCode) or delivers it. A block is delivered by copying stored
 * bytes, by copying from the companion (a copy may continue across reads through
 * companionRemaining), or by fetching a compressed body and handing it to one of the decoders. The
 * window decoders of methods 1 and 3 append each block's output to the shared ring window, which
 * later matches read from.
 */
#include "jy/io/JyzInputStream.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Crc32.h"
#include "jy/io/HuffmanDecoder.h"
#include "jy/io/JyzBlockDecoders.h"
#include "jy/io/JyzFormat.h"

namespace Jy {

using namespace JyzFormat;

namespace {

// Why a stream delivered fewer bytes than asked: its own error, or the end of
// its data when it gave no reason.
SysError shortReadReason(const InputStream& stream) {
  return stream.lastError.isError() ? stream.lastError : SysError(SysError::endOfData, 0);
}

// A seek that failed without an error of its own is reported as systemError.
SysError failedSeekReason(const InputStream& stream) {
  return stream.lastError.isError() ? stream.lastError : SysError(SysError::systemError, 0);
}

constexpr SysError checkFailed() { return SysError(SysError::checkFailed, 0); }
// Used for block codes outside the entry's method and for companion copies with no companion
// attached.
constexpr SysError foreignCode() { return SysError(SysError::systemError, 0); }

// Copies a match one byte at a time (it may overlap what it produces): from
// the block's own output when the distance stays inside it, otherwise from
// the window, which still holds the bytes before the block.
inline void copyMatch(std::uint8_t* out, std::int32_t& produced, std::int32_t distance, std::int32_t length,
                      const std::uint8_t* window, std::int32_t windowMask, std::int32_t blockStart) {
  // Bytes whose source lies before the block come from the ring window; the mask works because
  // both window sizes are powers of two. Example: blockStart 5000, produced 2, distance 10 gives
  // index 4992 & 4095 = 896.
  for (; length > 0 && distance > produced; --length, ++produced) {
    out[produced] = window[(blockStart + produced - distance) & windowMask];
  }
  // The whole match lay in the window.
  if (length == 0) return;
  std::uint8_t* to = out + produced;
  const std::uint8_t* from = to - distance;
  // Most matches are short: a call to memcpy costs more than the loop.
  if (distance >= length && length > 32) {
    std::memcpy(to, from, static_cast<std::size_t>(length));
  } else {
    for (std::int32_t k = 0; k < length; ++k) to[k] = from[k];
  }
  produced += length;
}

}  // namespace

JyzInputStream::~JyzInputStream() { freeMethodBuffers(); }

// Resetting bufferMethod to 0 makes the next setStream allocate again.
void JyzInputStream::freeMethodBuffers() {
  delete[] inputBuffer;
  delete[] window;
  inputBuffer = nullptr;
  window = nullptr;
  bufferMethod = 0;
}

void JyzInputStream::setStream(InputStream& newSource, int newSize, unsigned int newFlags) {
  // The method is the low three bits of the flags, so flags 0x83 mean method 3, guarded.
  const auto newMethod = static_cast<std::int32_t>(newFlags & methodMask);
  if (!isMethod(newMethod)) JY_FATAL("unknown compression method of a package entry");
  if (newSize < 0) JY_FATAL("negative size of a compressed package entry");
  const MethodLayout& layout = methodLayouts[newMethod];

  // The base buffer gets the stream-buffer size, so one refill can take a full block whole.
  allocateBuffer_(layout.streamBufferSize);
  if (bufferMethod != newMethod) {
    freeMethodBuffers();
    inputBuffer = new std::uint8_t[static_cast<std::size_t>(layout.inputBufferSize)];
    // The window is zero-filled.
    if (layout.windowSize > 0) window = new std::uint8_t[static_cast<std::size_t>(layout.windowSize)]();
    bufferMethod = newMethod;
  }

  flags = newFlags;
  source = &newSource;
  size = newSize;
  remaining = newSize;
  pendingCode = -1;
  pendingLength = 0;
  // The companion is cleared here, so it must be attached after this call.
  companion = nullptr;
  companionRemaining = 0;
  // Matches never reach before the entry's first byte, so counting restarts.
  windowPosition = 0;
  failure.clear();
  lastError.clear();
  sourcePosition = 0;
  areaEnd = unboundedArea;
}

bool JyzInputStream::getSize(std::int64_t& result) {
  result = size;
  return true;
}

void JyzInputStream::ldestroy() {
  freeBuffer_();
  freeMethodBuffers();
  remaining = 0;
  pendingCode = -1;
  companionRemaining = 0;
}

bool JyzInputStream::lseekSet(std::int64_t, SysError&) { JY_FATAL("a compressed entry cannot seek"); }

void JyzInputStream::lsetWholeArea() { JY_FATAL("a compressed entry has no area to reset"); }

// ---------------------------------------------------------------- source reads

bool JyzInputStream::take(void* destination, std::int32_t n) {
  // Fast path: the bytes already sit in the source's buffer. Otherwise read_ gathers them, and
  // only a full count of n counts as success.
  if (source->bytesInWindow() >= n) {
    std::memcpy(destination, source->cursor, static_cast<std::size_t>(n));
    source->cursor += n;
    return true;
  }
  return source->read_(destination, n) == n;
}

bool JyzInputStream::takeU16(std::uint32_t& value) {
  std::uint8_t b[2];
  if (!take(b, 2)) return false;
  // Little-endian: bytes 34 12 give 0x1234.
  value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8;
  return true;
}

bool JyzInputStream::takeU24(std::uint32_t& value) {
  std::uint8_t b[3];
  if (!take(b, 3)) return false;
  // Bytes 01 02 03 give 0x030201.
  value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
          static_cast<std::uint32_t>(b[2]) << 16;
  return true;
}

bool JyzInputStream::takeU32(std::uint32_t& value) {
  std::uint8_t b[4];
  if (!take(b, 4)) return false;
  value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

// Setting failure makes every later read answer 0 with this error. finish still subtracts the
// bytes delivered before the failure, so remaining stays exact.
std::int32_t JyzInputStream::fail(SysError why, std::int32_t delivered, SysError& error) {
  failure = why;
  error = why;
  return finish(delivered);
}

void JyzInputStream::storeInWindow(const std::uint8_t* bytes, std::int32_t n) {
  // Only methods 1 and 3 reach this, and both have a power-of-two window.
  const std::int32_t windowSize = methodLayouts[bufferMethod].windowSize;
  // Only the latest windowSize bytes can be referred to.
  if (n > windowSize) {
    // Example: 5000 bytes into a 4096-byte window skip the first 904, and windowPosition advances
    // by them, so each kept byte still lands at its own position modulo 4096.
    windowPosition += n - windowSize;
    bytes += n - windowSize;
    n = windowSize;
  }
  const std::int32_t at = windowPosition & (windowSize - 1);
  // A write that wraps is split. Example: at 4000 with n 200, 96 bytes go to the end and 104 to
  // the start.
  const std::int32_t first = n < windowSize - at ? n : windowSize - at;
  std::memcpy(window + at, bytes, static_cast<std::size_t>(first));
  std::memcpy(window, bytes + first, static_cast<std::size_t>(n - first));
  windowPosition += n;
}

// ---------------------------------------------------------------- reading

std::int32_t JyzInputStream::lread(void* destination, std::int32_t count, SysError& error) {
  // A non-positive count answers 0 without setting an error; the end of the entry answers
  // endOfData.
  if (count <= 0) return 0;
  if (failure.isError()) {
    error = failure;
    return 0;
  }
  std::int32_t want = remaining < count ? remaining : count;
  if (want <= 0) {
    error.setEndOfData();
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(destination);
  std::int32_t delivered = 0;

  // The rest of a companion copy that an earlier request cut.
  if (companionRemaining > 0) {
    if (companion == nullptr) return fail(foreignCode(), 0, error);
    // Only as many bytes as the request still wants; the rest stays for the next read.
    const std::int32_t c = want < companionRemaining ? want : companionRemaining;
    // Bytes that did arrive have moved the companion on: the entry cannot
    // be resumed, so the failure stays.
    if (companion->read_(out, c) != c) return fail(shortReadReason(*companion), 0, error);
    companionRemaining -= c;
    want -= c;
    out += c;
    delivered = c;
    if (want == 0) return finish(delivered);
  }

  const std::int32_t entryMethod = method();
  const MethodLayout& layout = methodLayouts[entryMethod];
  const bool guarded = (flags & guardedFlag) != 0;

  for (;;) {
    std::int32_t code;
    std::int32_t n;
    std::uint32_t skip = 0;

    // A pending block is decoded only into a request that can hold all its N bytes; a smaller
    // request returns what it has so far.
    if (pendingCode >= 0) {
      if (want < pendingLength) return finish(delivered);
      code = pendingCode;
      n = pendingLength;
      pendingCode = -1;
    } else {
      std::uint8_t codeByte;
      if (!take(&codeByte, 1)) return fail(shortReadReason(*source), delivered, error);
      code = codeByte;
      // A code of another method would need a decoder state (a window) this
      // entry does not have.
      if (!blockCodeBelongsTo(entryMethod, code)) return fail(foreignCode(), delivered, error);
      // Kept in 64 bits so the comparison with a 32-bit length cannot wrap.
      const std::int64_t entryLeft = static_cast<std::int64_t>(remaining) - delivered;

      if (code == companionCopyBlock || code == companionCopyWideBlock) {
        if (companion == nullptr) return fail(foreignCode(), delivered, error);
        std::uint32_t length;
        const bool wide = code == companionCopyWideBlock;
        // Header order: length N, then skip O, both 16-bit or both 32-bit.
        if (!(wide ? takeU32(length) : takeU16(length)) || !(wide ? takeU32(skip) : takeU16(skip))) {
          return fail(shortReadReason(*source), delivered, error);
        }
        if (length > entryLeft) return fail(checkFailed(), delivered, error);
        n = static_cast<std::int32_t>(length);
      } else {
        std::uint32_t length;
        bool read = true;
        switch (code) {
          case storedBlock:
          case ringLzBlock:
          case windowHuffmanBlock:
            read = takeU16(length);
            break;
          case bigHuffmanBlock:
          case byteLzBlock:
            read = takeU24(length);
            break;
          default:  // the full-size codes 3 and 13
            // Codes 3 and 13 always decode to a full stream buffer: 524288 bytes for method 2,
            // 65536 for method 4.
            length = static_cast<std::uint32_t>(layout.streamBufferSize);
            break;
        }
        if (!read) return fail(shortReadReason(*source), delivered, error);
        // A block larger than a refill or than the rest of the entry could
        // never be delivered.
        if (length > static_cast<std::uint32_t>(layout.streamBufferSize) || length > entryLeft) {
          return fail(checkFailed(), delivered, error);
        }
        n = static_cast<std::int32_t>(length);
        // The header is already consumed, so the block is remembered and its body is read at the
        // start of the next large enough request.
        if (want < n) {
          pendingCode = code;
          pendingLength = n;
          return finish(delivered);
        }
      }
    }

    if (code == storedBlock) {
      std::uint32_t word;
      if (guarded && !takeU32(word)) return fail(shortReadReason(*source), delivered, error);
      if (n > 0 && source->read_(out, n) != n) return fail(shortReadReason(*source), delivered, error);
      // Stored blocks also feed the window, so later matches can refer to their bytes.
      storeInWindow(out, n);
    } else if (code == companionCopyBlock || code == companionCopyWideBlock) {
      if (guarded) {
        std::uint32_t lengthCheck;
        std::uint32_t skipCheck;
        const bool wide = code == companionCopyWideBlock;
        if (!(wide ? takeU32(lengthCheck) : takeU16(lengthCheck)) ||
            !(wide ? takeU32(skipCheck) : takeU16(skipCheck))) {
          return fail(shortReadReason(*source), delivered, error);
        }
        const std::uint32_t length = static_cast<std::uint32_t>(n);
        // Each check is the fixed value minus the field, wrapped to the field's width. Example: a
        // 16-bit N of 100 must be stored as 0x4A59 - 100 = 0x49F5.
        const bool match =
            wide ? lengthCheck == companionLengthCheck32 - length && skipCheck == companionSkipCheck32 - skip
                 : lengthCheck == static_cast<std::uint16_t>(companionLengthCheck16 - length) &&
                       skipCheck == static_cast<std::uint16_t>(companionSkipCheck16 - skip);
        if (!match) return fail(checkFailed(), delivered, error);
      }
      // O is counted from the companion's current position.
      if (skip > 0 && !companion->seekSet(companion->getPosition() + skip)) {
        return fail(failedSeekReason(*companion), delivered, error);
      }
      // When the request holds more than the block, the copy finishes here. Otherwise only want
      // bytes are copied, and the other n - want wait in companionRemaining for the next read.
      if (want > n) {
        if (n > 0 && companion->read_(out, n) != n)
          return fail(shortReadReason(*companion), delivered, error);
      } else {
        if (companion->read_(out, want) != want) return fail(shortReadReason(*companion), delivered, error);
        companionRemaining = n - want;
        return finish(delivered + want);
      }
    } else {
      // A compressed body.
      std::uint32_t m;
      std::uint32_t storedCrc = 0;
      // Codes 1 and 2 carry a 16-bit M; the others carry a 24-bit M and, when guarded, the six
      // size-check bytes.
      const bool shortSizes = code == ringLzBlock || code == windowHuffmanBlock;
      if (!(shortSizes ? takeU16(m) : takeU24(m))) return fail(shortReadReason(*source), delivered, error);
      if (guarded) {
        if (!shortSizes) {
          std::uint8_t checks[6];
          if (!take(checks, 6)) return fail(shortReadReason(*source), delivered, error);
          // Example: N 0x010000 gives the first three checks 0x4A - 0x01 = 0x49, then 0x59 and
          // 0x5A.
          const auto expected = sizeChecks(static_cast<std::uint32_t>(n), m);
          if (std::memcmp(checks, expected.data(), 6) != 0) return fail(checkFailed(), delivered, error);
        }
        if (!takeU32(storedCrc)) return fail(shortReadReason(*source), delivered, error);
      }
      // Bounding M by the input buffer keeps a copied body inside inputBuffer.
      if (m > static_cast<std::uint32_t>(layout.inputBufferSize))
        return fail(checkFailed(), delivered, error);
      const auto bodySize = static_cast<std::int32_t>(m);

      // Used where it lies when the source's window holds it whole.
      const bool inPlace = source->bytesInWindow() >= bodySize;
      // In place, the cursor stays put until decoding succeeds; a body read with read_ has already
      // left the source.
      const std::uint8_t* body = inPlace ? source->cursor : inputBuffer;
      if (!inPlace && source->read_(inputBuffer, bodySize) != bodySize) {
        return fail(shortReadReason(*source), delivered, error);
      }
      // The CRC covers the stored body as read, before any decoding.
      if (guarded && crc32(body, bodySize) != storedCrc) return fail(checkFailed(), delivered, error);

      bool decoded;
      switch (code) {
        case ringLzBlock:
          decoded = decompress_m1(body, bodySize, out, n);
          break;
        case windowHuffmanBlock: {
          InputBitStream_Memory bits(body, bodySize);
          decoded = decompress_m2(bits, out, n);
          break;
        }
        case bigHuffmanFullBlock:
        case bigHuffmanBlock:
          decoded = jyzDecompressT1(body, bodySize, out, n);
          break;
        default:
          decoded = jyzDecompressT2(body, bodySize, out, n);
          break;
      }
      if (!decoded) return fail(checkFailed(), delivered, error);
      if (inPlace && bodySize > 0) source->cursor += bodySize;
    }

    delivered += n;
    want -= n;
    out += n;
    if (want == 0) return finish(delivered);
  }
}

// ---------------------------------------------------------------- method 1

bool JyzInputStream::decompress_m1(const void* bodyBytes, int bodySize, void* destination, int n) {
  constexpr std::int32_t windowSize = methodLayouts[1].windowSize;
  constexpr std::int32_t mask = windowSize - 1;
  // One block outputs at most one window (4096 bytes), and the decoder needs this method's window.
  if (window == nullptr || bufferMethod != 1 || n < 0 || n > windowSize || bodySize < 0) return false;
  const auto* p = static_cast<const std::uint8_t*>(bodyBytes);
  const std::uint8_t* const end = p + bodySize;
  auto* out = static_cast<std::uint8_t*>(destination);
  // blockStart counts the entry's bytes before this block, so a distance above blockStart +
  // produced would reach before the entry's first byte.
  const std::int32_t blockStart = windowPosition;
  std::int32_t produced = 0;

  // A group is a flag byte and up to eight items of at most 2 bytes each.
  constexpr std::ptrdiff_t groupMaxInput = 1 + 8 * 2;
  while (produced < n) {
    // With more than 144 bytes still to produce and at least 17 body bytes left, a whole group
    // fits both ends, so its items skip bounds checks.
    if (n - produced > m1GroupMaxOutput && end - p >= groupMaxInput) {
      // Eight items cannot pass the end of the output here.
      std::uint32_t itemFlags = *p++;
      for (int item = 0; item < 8; ++item, itemFlags >>= 1) {
        if ((itemFlags & 1u) == 0) {
          out[produced++] = *p++;
          continue;
        }
        const std::int32_t b0 = p[0];
        const std::int32_t b1 = p[1];
        p += 2;
        // An item holds length - 3 in b0's low nibble and a 12-bit distance - 1 in b0's high
        // nibble and b1. Example: b0 0x25, b1 0x01 give length 8 and distance (2 | 16) + 1 = 19.
        const std::int32_t length = (b0 & 15) + m1MinMatch;
        const std::int32_t distance = ((b0 >> 4) | (b1 << 4)) + 1;
        if (distance > blockStart + produced) return false;
        copyMatch(out, produced, distance, length, window, mask, blockStart);
      }
      continue;
    }
    // Running out of body before n bytes are produced is malformed.
    if (p == end) return false;
    std::uint32_t itemFlags = *p++;
    // A group stops mid-way once the block is complete; its remaining flag bits are ignored.
    for (int item = 0; item < 8 && produced < n; ++item, itemFlags >>= 1) {
      if ((itemFlags & 1u) == 0) {
        if (p == end) return false;
        out[produced++] = *p++;
        continue;
      }
      if (end - p < 2) return false;
      const std::int32_t b0 = p[0];
      const std::int32_t b1 = p[1];
      p += 2;
      std::int32_t length = (b0 & 15) + m1MinMatch;
      const std::int32_t distance = ((b0 >> 4) | (b1 << 4)) + 1;
      if (distance > blockStart + produced) return false;
      // Decoding stops as soon as the block is complete.
      if (length > n - produced) length = n - produced;
      copyMatch(out, produced, distance, length, window, mask, blockStart);
    }
  }
  // The window changes only here, after a fully decoded block, so a failed block leaves it as it
  // was.
  storeInWindow(out, n);
  return true;
}

// ---------------------------------------------------------------- method 3

bool JyzInputStream::decompress_m2(InputBitStream_Memory& bits, void* destination, int n) {
  constexpr std::int32_t windowSize = methodLayouts[3].windowSize;
  constexpr std::int32_t mask = windowSize - 1;
  if (window == nullptr || bufferMethod != 3 || n < 0 || n > windowSize) return false;
  HuffmanDecoderT1 literals;
  HuffmanDecoderT1 distances;
  // Two code descriptions open the body: literal/length first, then distance.
  if (!read_m1(bits, literals) || !read_m1(bits, distances)) return false;

  auto* out = static_cast<std::uint8_t*>(destination);
  const std::int32_t blockStart = windowPosition;
  std::int32_t produced = 0;
  while (produced < n) {
    const std::int32_t symbol = literals.decode(bits);
    if (symbol < 0) return false;
    if (symbol < m3FirstLengthSymbol) {
      out[produced++] = static_cast<std::uint8_t>(symbol);
    } else {
      std::int32_t length;
      std::int32_t distance;
      if (symbol < m3FirstShortMatchSymbol) {
        const std::int32_t lengthCode = symbol - m3FirstLengthSymbol;
        // Base plus extra bits. Example: symbol 266 is length code 10, so the length is 15 plus
        // one bit, 15 or 16.
        length = lend[lengthCode] + static_cast<std::int32_t>(bits.getBits(nLengthBits[lengthCode]));
        const std::int32_t distanceCode = distances.decode(bits);
        if (distanceCode < 0 || distanceCode >= m3DistanceCodes) return false;
        distance = lookd[distanceCode] + static_cast<std::int32_t>(bits.getBits(nLookBits[distanceCode]));
      } else {
        length = 2;
        // Symbol 284 is distance 1, 285 is distance 2, and so on.
        distance = symbol - (m3FirstShortMatchSymbol - 1);
      }
      if (distance > blockStart + produced || length > n - produced) return false;
      copyMatch(out, produced, distance, length, window, mask, blockStart);
    }
    // A read past the body counts as overrun instead of stopping. Checking after every symbol
    // rejects the block as soon as it has consumed bits beyond its body.
    if (!withinBody(bits)) return false;
  }
  storeInWindow(out, n);
  return true;
}

}  // namespace Jy
