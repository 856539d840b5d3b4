#pragma once

#include <cstdint>

#include "jy/io/HuffmanDecoder.h"
#include "jy/io/InputBitStream_Memory.h"

// Block decoders of jyz streams that need no window (methods 2 and 4), and
// the code-table reader of method 3. Each decoder is given the size of the
// block body and answers false when the body is malformed: a read past the
// body, a match that reaches before the block's first byte or past its end, a
// run past a table, lengths that form no code. Nothing is read or written
// outside the body and the n bytes of the destination in any case.

namespace Jy {

// Method 2 (block codes 3 and 4): sub-blocks, stored or Huffman-coded with
// recent-distance codes, until they add up to n bytes.
bool jyzDecompressT1(const unsigned char* body, int bodySize, unsigned char* destination, int n);

// Method 4 (block codes 13 and 14): byte-oriented LZ sub-blocks until they add
// up to n bytes.
bool jyzDecompressT2(const unsigned char* body, int bodySize, unsigned char* destination, int n);

// Method 3: reads one code description (alphabet size, the code-length code,
// then the run-length coded lengths) and builds the decoder from it. False
// when the description is malformed or runs past the body.
bool read_m1(InputBitStream_Memory& bits, HuffmanDecoderT1& decoder);

// Whether a bit reader has consumed no bit beyond its block.
inline bool withinBody(const InputBitStream_Memory& bits) { return bits.overrun * 8 <= bits.bitsLeft; }

}  // namespace Jy
