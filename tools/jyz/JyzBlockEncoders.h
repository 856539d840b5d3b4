#pragma once

#include <cstdint>
#include <vector>

#include "tools/jyz/BitWriter.h"

// Encoders of the jyz block bodies, one per method. They aim at streams the
// reader decodes back exactly, not at the best compression.

namespace JyTool {

// Method 1 (block code 1): the block is data[start, end); data[0, start)
// holds the window bytes written before it (the entry's earlier output), which
// matches may reach back into, up to 4096 bytes.
std::vector<std::uint8_t> encodeRingLz(const std::uint8_t* data, std::int32_t start, std::int32_t end,
                                       bool matches);

// Method 3 (block code 2): as method 1, with a 32 KB window. A
// shortMatchDistance above 0 also codes matches of 2 bytes at distances up to
// it, as literal/length symbols 284 and above (the alphabet then has
// 284 + shortMatchDistance symbols; at most 3812).
std::vector<std::uint8_t> encodeWindowHuffman(const std::uint8_t* data, std::int32_t start, std::int32_t end,
                                              bool matches, std::int32_t shortMatchDistance);

// Writes a method-3 code description: the alphabet size (lengths.size()),
// the code-length code, then the run-length coded lengths. The codes of the
// lengths are longestFirstCodes (HuffmanCodeBuilder.h).
void putWindowHuffmanDescription(BitWriter& out, const std::vector<int>& lengths);

// Writes the code lengths of a compressed method-2 sub-block: the
// code-length code, then the 512 literal/length and 308 distance lengths,
// run-length coded. The codes of the lengths are deflateCodes.
void putT1CodeLengths(BitWriter& out, const std::vector<int>& literalLengths,
                      const std::vector<int>& distanceLengths);

// Writes a method-2 sub-block header: its length (the short form when it is
// a multiple of 1024) and whether it is compressed. A stored sub-block's
// bytes follow with BitWriter::putBytes.
void putT1Header(BitWriter& out, std::int32_t length, bool compressed);

// How method-2 bodies are cut into sub-blocks and stored.
struct T1Options {
  enum class SubBlocks {
    automatic,   // compressed, or stored where that is shorter
    compressed,  // always compressed
    stored,      // always stored
    alternate,   // compressed and stored in turn, starting with compressed
  };
  // Output bytes per sub-block; 0 or more than the block: one sub-block.
  std::int32_t subBlockSize = 0;
  SubBlocks subBlocks = SubBlocks::automatic;
  bool matches = true;
};

// Method 2 (block codes 3 and 4): n bytes; matches stay inside the block.
std::vector<std::uint8_t> encodeT1(const std::uint8_t* data, std::int32_t n, const T1Options& options);

// Method 4 (block codes 13 and 14): n bytes. tokenKind 1-15 codes every
// sub-block with that kind of token, 0 picks per block the shortest of the
// kinds with distance unit 1 and plain stored sub-blocks, -1 stores only
// (kind 0). When the result would exceed maxBody bytes, stored sub-blocks
// are used instead.
std::vector<std::uint8_t> encodeT2(const std::uint8_t* data, std::int32_t n, std::int32_t tokenKind,
                                   bool matches, std::int32_t maxBody);

}  // namespace JyTool
