#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jy/render/PixelFormat.h"

namespace Jy {
class BufferedOutputStream;
class Texture;
}  // namespace Jy

// Writes engine texture files (.jyt) for tests, fixtures and content, through
// the textures' own writer.
namespace JyTool {

// Everything `write` puts into a buffered stream.
std::vector<std::uint8_t> collectOutput(const std::function<void(Jy::BufferedOutputStream&)>& write);

// The file bytes of a texture.
std::vector<std::uint8_t> encodeJyt(const Jy::Texture& texture);

// The file of a plane texture whose pixel array (every level, as the texture
// keeps it) is `pixels`; its length must match the size, format and level
// count exactly.
std::vector<std::uint8_t> encodePlaneJyt(std::int32_t width, std::int32_t height, Jy::PixelFormat format,
                                         std::int32_t levels, const std::vector<std::uint8_t>& pixels);

// An R8G8B8A8 picture (`rgba`, rows in order) with its complete mip chain,
// each level the box average of the one above weighted by alpha, so that the
// clear black around painted art does not darken its edges. The renderer only
// samples a chain of a power-of-two texture, so any other size keeps one
// level.
std::vector<std::uint8_t> mippedPlaneJyt(std::int32_t width, std::int32_t height,
                                         const std::vector<std::uint8_t>& rgba);

// One level of a single colour: `pixel` holds the format's bytes of a pixel.
std::vector<std::uint8_t> solidPlaneJyt(std::int32_t width, std::int32_t height, Jy::PixelFormat format,
                                        const std::vector<std::uint8_t>& pixel);

// A binary PPM (P6) or PGM (P5) image of 8-bit samples, rows top to bottom:
// three bytes a pixel for PPM, one for PGM.
struct NetpbmImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool rgb = true;
  std::vector<std::uint8_t> pixels;
};

// False with a reason for anything else.
bool readNetpbm(const std::vector<std::uint8_t>& bytes, NetpbmImage& image, std::string& error);

// What the jyt command does to an image beyond storing it.
struct JytOptions {
  bool mipmaps = false;  // the complete chain, box filtered
  // The rows stored bottom first, as a picture GL reads back holds them.
  bool bottomUp = false;
  enum Compression { none, dxt1, dxt5 } compression = none;
};

// The .jyt of an image: R8G8B8 (grey repeated for PGM), one level unless
// mip-mapped; DXT1 or DXT5 (opaque) when compressed; rows in the image's
// order unless stored bottom up.
std::vector<std::uint8_t> netpbmToJyt(const NetpbmImage& image, const JytOptions& options = {});

}  // namespace JyTool
