#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/jyz/JyzBlockEncoders.h"

// Writes jyz streams (block-compressed package entries) for tests and
// fixtures: every method, every block code, guarded blocks and companion
// copies. The stream is what Jy::JyzInputStream reads; the entry's flags come
// from flags() and its size from size().
//
// One call for a whole entry:
//
//   std::vector<std::uint8_t> stream = JyTool::JyzWriter::encode(3, bytes.data(), bytes.size());
//   Jy::MemoryInputStream source(stream.data(), int(stream.size()));
//   Jy::JyzInputStream entry;
//   entry.setStream(source, int(bytes.size()), JyTool::JyzWriter::entryFlags(3, false));
//
// Or piece by piece, with companion copies between the pieces:
//
//   JyTool::JyzWriter writer(1, {.guarded = true});
//   writer.write(head.data(), head.size());
//   writer.copyFromCompanion(100, 20);  // 100 bytes of the companion after skipping 20
//   writer.write(tail.data(), tail.size());
//   std::vector<std::uint8_t> stream = writer.finish();
//
// Entry bytes are cut into blocks of blockSize bytes; a companion copy or the
// end of the entry closes a shorter block.

namespace JyTool {

struct JyzWriterOptions {
  // Check data in the block headers (the entry's flag bit 7).
  bool guarded = false;
  // Output bytes per block; 0: the method's stream-buffer size. Larger blocks
  // than that are written as asked (the reader rejects them).
  std::int32_t blockSize = 0;
  // Block codes used in turn for the blocks of entry bytes; empty: the
  // method's compressing code. Codes 3 and 13 stand for full-size blocks
  // only; a shorter block gets 4 or 14 in their place. Codes of another
  // method are written as asked (the reader rejects them). A compressed body
  // that exceeds the input buffer of its method falls back to a stored block
  // (code 0) in methods 1 and 3.
  std::vector<std::int32_t> blockCodes{};
  // False: no matches, every byte a literal.
  bool matches = true;
  // Method 3: also code 2-byte matches up to this distance (symbols 284 on).
  std::int32_t shortMatchDistance = 0;
  // Method 2: sub-block size and storing.
  std::int32_t subBlockSize = 0;
  T1Options::SubBlocks subBlocks = T1Options::SubBlocks::automatic;
  // Method 4: token kind of the sub-blocks (see encodeT2): 1-15 that kind,
  // 0 the shortest choice per block, -1 stored only.
  std::int32_t tokenKind = 0;
};

// Where one block lies in the stream.
struct JyzBlockRecord {
  std::int32_t code = 0;
  std::size_t offset = 0;  // of the code byte
  std::size_t bodyOffset =
      0;               // of the stored bytes (code 0) or the compressed body; the end of a companion copy
  std::int32_t n = 0;  // output bytes
  std::int32_t m = 0;  // body bytes (code 0: n; companion copies: 0)
};

class JyzWriter {
 public:
  explicit JyzWriter(std::int32_t method, JyzWriterOptions options = {});

  // Appends entry bytes.
  void write(const void* data, std::size_t size);
  // Closes the current block early: the next bytes start a new one.
  void endBlock() { flushBlock(); }
  // Closes the current block and appends a companion copy: length bytes of
  // the companion stream after skipping skip bytes of it. Code 64 (16-bit
  // fields) unless wide or a value needs more, then code 65.
  void copyFromCompanion(std::uint32_t length, std::uint32_t skip, bool wide = false);
  // Closes the current block and appends bytes to the stream as they are
  // (for damaged streams); they count as no entry bytes.
  void appendRaw(const void* data, std::size_t size);
  // Closes the last block and hands out the stream.
  std::vector<std::uint8_t> finish();

  // The entry's flags: method, guarded bit, companion bit when a companion
  // copy was written.
  std::uint32_t flags() const;
  // Entry bytes so far, companion copies included.
  std::int64_t size() const { return size_; }
  const std::vector<JyzBlockRecord>& blocks() const { return blocks_; }

  // A whole entry in one call.
  static std::vector<std::uint8_t> encode(std::int32_t method, const void* data, std::size_t size,
                                          const JyzWriterOptions& options = {});
  static std::uint32_t entryFlags(std::int32_t method, bool guarded, bool companion = false);

 private:
  void flushBlock();
  void emitBlock(const std::uint8_t* data, std::int32_t n);
  void emitStored(const std::uint8_t* data, std::int32_t n);
  void putU16(std::uint32_t v);
  void putU24(std::uint32_t v);
  void putU32(std::uint32_t v);

  std::int32_t method_;
  JyzWriterOptions options_;
  std::int32_t blockSize_;
  std::vector<std::uint8_t> stream_;
  std::vector<std::uint8_t> pending_;  // entry bytes of the open block
  // The window bytes of methods 1 and 3 so far: every block output but
  // companion copies.
  std::vector<std::uint8_t> history_;
  std::vector<JyzBlockRecord> blocks_;
  std::size_t nextCode_ = 0;
  std::int64_t size_ = 0;
  bool companion_ = false;
};

}  // namespace JyTool
