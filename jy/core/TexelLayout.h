#pragma once

// Texel addressing of two console texture layouts, used when converting
// textures from or to them. Every input is accepted: the arithmetic is done
// on unsigned words, so odd sizes give odd indexes but never undefined
// behaviour; callers check the result against their buffers.

namespace Jy {

// Index of texel (x, y) in the handheld console's tiled layout: row-major when
// a side is below 8, otherwise 8x8 Morton-ordered tiles counted from the
// bottom row up.
int ctrUncompressedZig(int x, int y, int width, int height);

// Index of compressed block (x, y) in the handheld console's layout: blocks
// grouped two by two, pairs of block rows counted from the bottom.
int ctrCompressedZig(int x, int y, int width, int height);

// Morton interleave: bit k of b goes to bit 2k and bit k of a to bit 2k+1 for
// k below the smaller bit count; the longer coordinate's remaining high bits
// follow from bit 2n. Bit counts outside 0-31 are taken as 0 and 31.
int psp2MortonInterleave(int a, int aBits, int b, int bBits);

}  // namespace Jy
