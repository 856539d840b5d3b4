/*
 * Converts between images and the engine's uncompressed texture bytes. readNetpbm parses a binary
 * PGM or PPM into a RawTextureImage, encodeRawTexture puts that image's pixels behind a fixed
 * header, and solidRawTexture builds single-colour images. The image struct is all the functions
 * share: readNetpbm and solidRawTexture fill it, and encodeRawTexture reads it unchanged.
 */
#include "tools/rawtex/RawTextureWriter.h"

#include <cctype>

namespace JyTool {

std::vector<std::uint8_t> encodeRawTexture(const RawTextureImage& image) {
  // The header is the four magic bytes, the byte 1 and the format byte, followed by three
  // little-endian 16-bit fields. That makes 12 bytes before the pixels.
  std::vector<std::uint8_t> out = {'J', 'Y', 'R', 'T', 1, image.format};
  // Only the low 16 bits are kept, so a width of 70000 is written as 4464.
  const auto u16 = [&out](std::int32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  u16(image.width);
  u16(image.height);
  // The third 16-bit field is always written as zero.
  u16(0);
  out.insert(out.end(), image.pixels.begin(), image.pixels.end());
  return out;
}

RawTextureImage solidRawTexture(std::int32_t width, std::int32_t height, std::uint8_t format,
                                const std::vector<std::uint8_t>& pixel) {
  RawTextureImage image{width, height, format, {}};
  // The pixel's bytes are appended width*height times, so `pixel` must hold exactly one pixel of
  // the format. A zero or negative size gives no pixels.
  for (std::int32_t i = 0; i < width * height; ++i)
    image.pixels.insert(image.pixels.end(), pixel.begin(), pixel.end());
  return image;
}

namespace {

// The next header number after white space and "#" comments; -1 when none.
long nextNumber(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  for (;;) {
    while (at < bytes.size() && std::isspace(bytes[at]) != 0) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  long value = 0;
  std::size_t digits = 0;
  // At most nine digits are read, so the value stays below 10^9 and fits in a long. A tenth digit
  // is left for the next call.
  while (at < bytes.size() && std::isdigit(bytes[at]) != 0 && digits < 9) {
    value = value * 10 + (bytes[at] - '0');
    ++at;
    ++digits;
  }
  // Returning -1 means a missing width or height fails the size check, and a missing maximum fails
  // the 255 check.
  return digits == 0 ? -1 : value;
}

}  // namespace

bool readNetpbm(const std::vector<std::uint8_t>& bytes, RawTextureImage& image, std::string& error) {
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '5')) {
    error = "not a binary PPM (P6) or PGM (P5) file";
    return false;
  }
  const bool rgb = bytes[1] == '6';
  std::size_t at = 2;
  const long width = nextNumber(bytes, at);
  const long height = nextNumber(bytes, at);
  const long maximum = nextNumber(bytes, at);
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    error = "image size outside 1..4096";
    return false;
  }
  if (maximum != 255) {
    error = "only 8-bit images (maximum 255)";
    return false;
  }
  // Exactly one white-space byte separates the maximum from the pixels. Only that byte is skipped,
  // because the bytes after it may be pixel values that look like white space.
  if (at >= bytes.size() || std::isspace(bytes[at]) == 0) {
    error = "malformed header";
    return false;
  }
  ++at;
  // The size is at most 4096*4096*3 = 50331648 bytes for RGB, so the product cannot overflow.
  const std::size_t size = static_cast<std::size_t>(width * height) * (rgb ? 3u : 1u);
  // Here `at` is below bytes.size(), so the subtraction cannot wrap around.
  if (bytes.size() - at < size) {
    error = "pixel data cut short";
    return false;
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  // A P6 file becomes format 2 (RGB) and a P5 file becomes format 3 (luminance).
  image.format = rgb ? 2 : 3;
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return true;
}

}  // namespace JyTool
