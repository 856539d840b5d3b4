/*
 * Turns entry bytes into a jyz stream. write() gathers bytes in pending_ until blockSize_ bytes
 * are there, and flushBlock() hands each block to emitBlock(). emitBlock() picks a block code,
 * encodes the body with that method's encoder and appends the code byte, size fields, optional
 * check data and body to stream_. history_ keeps the output of stored and method-1/3 blocks, so
 * later ring and window blocks can match back into it. Companion copies and raw bytes flush the
 * open block first, so they always fall between blocks.
 */
#include "tools/jyz/JyzWriter.h"

#include <algorithm>

#include "jy/base/Fatal.h"
#include "jy/core/Crc32.h"
#include "jy/io/JyzFormat.h"

namespace JyTool {

using namespace Jy::JyzFormat;

namespace {

// The method whose decoder a block code feeds.
std::int32_t methodOfCode(std::int32_t code) {
  // Full and short codes of one method map to the same method, so the later full-to-short swap
  // does not change it; stored, companion and unknown codes give 0.
  switch (code) {
    case ringLzBlock:
      return 1;
    case windowHuffmanBlock:
      return 3;
    case bigHuffmanFullBlock:
    case bigHuffmanBlock:
      return 2;
    case byteLzFullBlock:
    case byteLzBlock:
      return 4;
    default:
      return 0;
  }
}

// Methods 2 and 4 get their full-size code here; emitBlock() swaps in the short code when a block
// is not the stream-buffer size.
std::int32_t compressingCode(std::int32_t method) {
  switch (method) {
    case 1:
      return ringLzBlock;
    case 2:
      return bigHuffmanFullBlock;
    case 3:
      return windowHuffmanBlock;
    default:
      return byteLzFullBlock;
  }
}

}  // namespace

JyzWriter::JyzWriter(std::int32_t method, JyzWriterOptions options)
    : method_(method), options_(std::move(options)) {
  // Checked before methodLayouts is indexed with the method.
  if (!isMethod(method)) JY_FATAL("jyz writer: no such method");
  blockSize_ = options_.blockSize > 0 ? options_.blockSize : methodLayouts[method].streamBufferSize;
  // Code 0 passes, and so does a code of another method; companion-copy codes and unknown codes
  // give 0 and are rejected.
  for (std::int32_t code : options_.blockCodes) {
    if (code != storedBlock && methodOfCode(code) == 0)
      JY_FATAL("jyz writer: not a block code of entry bytes");
  }
}

std::uint32_t JyzWriter::entryFlags(std::int32_t method, bool guarded, bool companion) {
  return static_cast<std::uint32_t>(method) | (guarded ? guardedFlag : 0u) | (companion ? companionFlag : 0u);
}

std::uint32_t JyzWriter::flags() const { return entryFlags(method_, options_.guarded, companion_); }

// Little-endian: putU24(0x123456) appends 56 34 12.
void JyzWriter::putU16(std::uint32_t v) {
  stream_.push_back(static_cast<std::uint8_t>(v));
  stream_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void JyzWriter::putU24(std::uint32_t v) {
  putU16(v);
  stream_.push_back(static_cast<std::uint8_t>(v >> 16));
}

void JyzWriter::putU32(std::uint32_t v) {
  putU16(v);
  putU16(v >> 16);
}

// size_ counts the bytes at once, though they reach the stream only as blocks close. With
// blockSize_ 4096, writing 10000 bytes emits two 4096-byte blocks and leaves 1808 bytes pending
// until the next flush.
void JyzWriter::write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  size_ += static_cast<std::int64_t>(size);
  while (size > 0) {
    const std::size_t room = static_cast<std::size_t>(blockSize_) - pending_.size();
    const std::size_t n = std::min(room, size);
    pending_.insert(pending_.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
    if (pending_.size() == static_cast<std::size_t>(blockSize_)) flushBlock();
  }
}

void JyzWriter::flushBlock() {
  // Keeps back-to-back flushes, such as endBlock() before a companion copy, from emitting empty
  // blocks.
  if (pending_.empty()) return;
  emitBlock(pending_.data(), static_cast<std::int32_t>(pending_.size()));
  pending_.clear();
}

void JyzWriter::copyFromCompanion(std::uint32_t length, std::uint32_t skip, bool wide) {
  flushBlock();
  companion_ = true;
  size_ += length;
  // Example: length 70000 needs the wide form, so code 65 is used even when wide is false.
  wide = wide || length > 0xFFFF || skip > 0xFFFF;
  JyzBlockRecord record;
  record.code = wide ? companionCopyWideBlock : companionCopyBlock;
  record.offset = stream_.size();
  record.n = static_cast<std::int32_t>(length);
  stream_.push_back(static_cast<std::uint8_t>(record.code));
  if (wide) {
    putU32(length);
    putU32(skip);
    if (options_.guarded) {
      // Each check word is a constant minus the field; the 16-bit form wraps through the cast.
      putU32(companionLengthCheck32 - length);
      putU32(companionSkipCheck32 - skip);
    }
  } else {
    putU16(length);
    putU16(skip);
    if (options_.guarded) {
      putU16(static_cast<std::uint16_t>(companionLengthCheck16 - length));
      putU16(static_cast<std::uint16_t>(companionSkipCheck16 - skip));
    }
  }
  // The copy has no body, so bodyOffset marks its end and m stays 0; its bytes do not join
  // history_.
  record.bodyOffset = stream_.size();
  blocks_.push_back(record);
}

void JyzWriter::appendRaw(const void* data, std::size_t size) {
  flushBlock();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  stream_.insert(stream_.end(), bytes, bytes + size);
}

std::vector<std::uint8_t> JyzWriter::finish() {
  flushBlock();
  // Moving out leaves stream_ without the written bytes.
  return std::move(stream_);
}

void JyzWriter::emitStored(const std::uint8_t* data, std::int32_t n) {
  JyzBlockRecord record;
  record.code = storedBlock;
  record.offset = stream_.size();
  record.n = n;
  record.m = n;
  // The length field is 16 bits wide.
  if (n > 0xFFFF) JY_FATAL("jyz writer: a stored block holds at most 65535 bytes");
  stream_.push_back(storedBlock);
  putU16(static_cast<std::uint32_t>(n));
  // The reader does not look at this word; it carries the bytes' CRC-32.
  if (options_.guarded) putU32(Jy::crc32(data, n));
  record.bodyOffset = stream_.size();
  stream_.insert(stream_.end(), data, data + n);
  // Stored bytes join the window, so later method-1 and method-3 blocks can match into them.
  history_.insert(history_.end(), data, data + n);
  blocks_.push_back(record);
}

void JyzWriter::emitBlock(const std::uint8_t* data, std::int32_t n) {
  std::int32_t code = compressingCode(method_);
  if (!options_.blockCodes.empty()) {
    // Codes rotate per block: {0, 1} alternates stored and ring blocks.
    code = options_.blockCodes[nextCode_ % options_.blockCodes.size()];
    ++nextCode_;
  }
  const std::int32_t codeMethod = methodOfCode(code);
  // Example: code 3 on a block shorter than method 2's stream buffer becomes code 4, whose header
  // carries n.
  if (code == bigHuffmanFullBlock && n != methodLayouts[2].streamBufferSize) code = bigHuffmanBlock;
  if (code == byteLzFullBlock && n != methodLayouts[4].streamBufferSize) code = byteLzBlock;
  if (code == storedBlock) {
    emitStored(data, n);
    return;
  }

  if ((code == ringLzBlock || code == windowHuffmanBlock) && n > 0xFFFF)
    JY_FATAL("jyz writer: block too large");
  const std::int32_t inputLimit = methodLayouts[codeMethod].inputBufferSize;
  std::vector<std::uint8_t> body;
  if (codeMethod == 1 || codeMethod == 3) {
    // The window the reader holds: the latest history bytes, then the block.
    const std::int32_t windowSize = methodLayouts[codeMethod].windowSize;
    // With 10000 history bytes and a 4096-byte window, view holds the last 4096 of them, then the
    // block, and start is 4096.
    const std::size_t keep = std::min(history_.size(), static_cast<std::size_t>(windowSize));
    std::vector<std::uint8_t> view(history_.end() - static_cast<std::ptrdiff_t>(keep), history_.end());
    view.insert(view.end(), data, data + n);
    const auto start = static_cast<std::int32_t>(keep);
    const auto end = static_cast<std::int32_t>(view.size());
    body = codeMethod == 1
               ? encodeRingLz(view.data(), start, end, options_.matches)
               : encodeWindowHuffman(view.data(), start, end, options_.matches, options_.shortMatchDistance);
    // Returns before the history append below, because emitStored() appends the bytes itself.
    if (static_cast<std::int64_t>(body.size()) > inputLimit) {
      emitStored(data, n);
      return;
    }
    history_.insert(history_.end(), data, data + n);
  } else if (codeMethod == 2) {
    T1Options t1;
    t1.subBlockSize = options_.subBlockSize;
    t1.subBlocks = options_.subBlocks;
    t1.matches = options_.matches;
    body = encodeT1(data, n, t1);
  } else {
    // encodeT2 gets the input-buffer limit as maxBody and falls back to stored sub-blocks on its
    // own.
    body = encodeT2(data, n, options_.tokenKind, options_.matches, inputLimit);
  }

  JyzBlockRecord record;
  record.code = code;
  record.offset = stream_.size();
  record.n = n;
  record.m = static_cast<std::int32_t>(body.size());
  const auto m = static_cast<std::uint32_t>(body.size());
  stream_.push_back(static_cast<std::uint8_t>(code));
  // Codes 1 and 2 carry 16-bit n and m; full-size codes carry only m, since n is the stream-buffer
  // size; the rest carry 24-bit n and m.
  switch (code) {
    case ringLzBlock:
    case windowHuffmanBlock:
      putU16(static_cast<std::uint32_t>(n));
      putU16(m);
      break;
    case bigHuffmanFullBlock:
    case byteLzFullBlock:
      putU24(m);
      break;
    default:
      putU24(static_cast<std::uint32_t>(n));
      putU24(m);
      break;
  }
  if (options_.guarded) {
    // Ring and window headers get no size checks, only the body CRC that follows.
    if (code != ringLzBlock && code != windowHuffmanBlock) {
      const auto checks = sizeChecks(static_cast<std::uint32_t>(n), m);
      stream_.insert(stream_.end(), checks.begin(), checks.end());
    }
    putU32(Jy::crc32(body.data(), static_cast<int>(body.size())));
  }
  record.bodyOffset = stream_.size();
  stream_.insert(stream_.end(), body.begin(), body.end());
  blocks_.push_back(record);
}

std::vector<std::uint8_t> JyzWriter::encode(std::int32_t method, const void* data, std::size_t size,
                                            const JyzWriterOptions& options) {
  JyzWriter writer(method, options);
  writer.write(data, size);
  return writer.finish();
}

}  // namespace JyTool
