#pragma once

#include <cstdint>

// The S3TC block codec: compresses one 4 x 4 block into a DXT1 or DXT5 block
// and decodes DXT1, DXT3 and DXT5 blocks. Blocks are little-endian; pixel 0
// is the top-left one, rows top to bottom. RGB pixels are 48 bytes (R, G, B
// per pixel), alpha 16 bytes.
//
// The encoder searches end points by principal components in a weighted
// YCbCr space, refines them by least squares and keeps the best of the
// single-, three- and four-colour encodings. All its arithmetic is single
// precision in a fixed order, so its output is the same everywhere.
namespace Jy::Dxt {

// A colour in the encoder's space: luma and the two chroma components scaled
// by the chroma weight.
struct Ycc {
  float y = 0.0f;
  float cb = 0.0f;
  float cr = 0.0f;
};

// For every 8-bit value, the (j, k) end points whose interpolation
// (2·e(j) + e(k)) / 3 comes nearest.
extern std::uint8_t scTable31[256][2];
extern std::uint8_t scTable63[256][2];
extern const float oneWeights[16];
extern bool initialized;

// Builds the tables the first time; every encoder caller calls it first.
void initialize();
void initTables();

Ycc toYcc(float r, float g, float b, float x);

// Writes an 8-byte DXT1 block.
void compressDxt1_YCbCr(const std::uint8_t* rgb, std::uint8_t* out, float x);
// Writes a 16-byte DXT5 block: alpha half, then colour half.
void compressDxt5_YCbCr(const std::uint8_t* rgb, const std::uint8_t* alpha, std::uint8_t* out, float x);
// Writes the better 8-byte alpha block; returns the six-value mode's error.
std::int32_t compressDxt5Alpha(const std::uint8_t* alpha, std::uint8_t* out);
// The eight-value and six-value (with 0 and 255) alpha encoders; each
// returns its sum of squared errors.
std::int32_t compressDxt5Alpha_m1(const std::uint8_t* alpha, std::uint8_t* out);
std::int32_t compressDxt5Alpha_m2(const std::uint8_t* alpha, std::uint8_t* out);

// The colour-block encoders; each writes 8 bytes and returns its error.
float compress3Colors_YCbCr(const std::uint8_t* rgb, const float* weights, std::uint8_t* out, float x);
float compress4Colors_YCbCr(const std::uint8_t* rgb, const float* weights, std::uint8_t* out, float x);
float compressSingleColor_YCbCr(const std::uint8_t* rgb, const float* weights, std::uint8_t* out, float x);

// The pixels of extreme projection on the principal axis (both zero when
// every weight is 0).
void calculatePcaEndPoints(const Ycc* colors, const float* weights, Ycc& end0, Ycc& end1);
using IndexFunction = std::int32_t (*)(const Ycc& color, const Ycc* palette);
// Refits palette[0] and palette[1] by least squares over the weighted
// pixels, indexing each by `weightOf[index(pixel)]` on 0..maxWeight.
void optimizeEndPoints_YCbCr(float x, const Ycc* colors, const float* weights, std::int32_t maxWeight,
                             const std::int32_t* weightOf, IndexFunction index, Ycc* palette);
// Palette entries 2 and 3 (one and two thirds from entry 0).
void calculate4Colors_YCbCr(Ycc* palette, float x);
std::int32_t color3Index(const Ycc& color, const Ycc* palette);
std::int32_t color4Index(const Ycc& color, const Ycc* palette);
float color3Error(const Ycc* colors, const float* weights, const Ycc* palette);
float color4Error(const Ycc* colors, const float* weights, const Ycc* palette);

// 16 pixels of 3 bytes (no alpha for colour blocks).
void decompressDxt1(const std::uint8_t* block, std::uint8_t* rgb);
// 16 pixels of 3 bytes plus 16 alpha bytes from a 16-byte block.
void decompressDxt3(const std::uint8_t* block, std::uint8_t* rgb, std::uint8_t* alpha);
void decompressDxt5(const std::uint8_t* block, std::uint8_t* rgb, std::uint8_t* alpha);
void decompressDxt3Alpha(const std::uint8_t* block, std::uint8_t* alpha);
void decompressDxt5Alpha(const std::uint8_t* block, std::uint8_t* alpha);

}  // namespace Jy::Dxt
