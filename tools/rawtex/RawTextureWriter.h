#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the engine's uncompressed texture files (jy/render/RawTextureFile.h)
// for tests, fixtures and content.
namespace JyTool {

struct RawTextureImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t format = 1;           // 1 RGBA, 2 RGB, 3 L, 4 LA
  std::vector<std::uint8_t> pixels;  // rows top to bottom
};

// The file bytes; the header takes the image's values as given (even
// invalid ones, for tests of the reader), the pixels follow as they are.
std::vector<std::uint8_t> encodeRawTexture(const RawTextureImage& image);

// A single-colour image of the format's bytes per pixel.
RawTextureImage solidRawTexture(std::int32_t width, std::int32_t height, std::uint8_t format,
                                const std::vector<std::uint8_t>& pixel);

// Reads a binary PPM (P6, 8-bit) or PGM (P5, 8-bit) image: RGB or luminance.
// False with a reason for anything else.
bool readNetpbm(const std::vector<std::uint8_t>& bytes, RawTextureImage& image, std::string& error);

}  // namespace JyTool
