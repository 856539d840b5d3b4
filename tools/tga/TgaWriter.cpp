/*
 * Writes a TGA image in memory: an 18-byte header, the identification field, a filler colour map,
 * then the pixels. The pixels are reordered into file rows and channel order and written either
 * raw or packed into run and raw packets. pixels must hold width * height * depth / 8 bytes.
 */
#include "tools/tga/TgaWriter.h"

#include <algorithm>
#include <cstring>

namespace JyTool {

namespace {

void put16(std::vector<std::uint8_t>& out, std::int32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> encodeTga(const TgaImage& image) {
  const std::int32_t size = image.depth / 8;
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(image.id.size()));
  // Colour map type is 1 only when entries are given. Image type 2 is raw true-colour and 10 is
  // run-length true-colour, unless typeOverride is set.
  out.push_back(image.colourMapEntries > 0 ? 1 : 0);
  out.push_back(
      static_cast<std::uint8_t>(image.typeOverride >= 0 ? image.typeOverride : (image.runLength ? 10 : 2)));
  put16(out, 0);
  put16(out, image.colourMapEntries);
  out.push_back(static_cast<std::uint8_t>(image.colourMapEntries > 0 ? image.colourMapBits : 0));
  put16(out, 0);
  put16(out, 0);
  put16(out, image.width);
  put16(out, image.height);
  out.push_back(static_cast<std::uint8_t>(image.depth));
  // The origin goes into descriptor bits 4 and 5; a 32-bit image also declares 8 alpha bits.
  out.push_back(static_cast<std::uint8_t>((image.origin << 4) | (image.depth == 32 ? 8 : 0)));
  out.insert(out.end(), image.id.begin(), image.id.end());
  // Colour map entries of a pattern nobody would mistake for pixels.
  for (std::int32_t i = 0; i < image.colourMapEntries * image.colourMapBits / 8; ++i) out.push_back(0xEE);

  // File pixels: rows in file order, bytes blue, green, red (, alpha).
  std::vector<std::uint8_t> file;
  for (std::int32_t r = 0; r < image.height; ++r) {
    // Bottom origins (0 and 1) write rows upside down, so with height 3, file row 0 is image row
    // 2.
    const std::int32_t y = image.origin == 0 || image.origin == 1 ? image.height - 1 - r : r;
    for (std::int32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * size;
      // Image bytes are R, G, B, and the file wants B, G, R.
      file.insert(file.end(), {p[2], p[1], p[0]});
      if (size == 4) file.push_back(p[3]);
    }
  }
  if (!image.runLength) {
    out.insert(out.end(), file.begin(), file.end());
    return out;
  }
  // Runs of equal pixels become run packets, everything else raw packets;
  // packets run across rows.
  const std::size_t count = file.size() / size;
  const auto same = [&](std::size_t a, std::size_t b) {
    return std::memcmp(&file[a * size], &file[b * size], static_cast<std::size_t>(size)) == 0;
  };
  std::size_t i = 0;
  while (i < count) {
    std::size_t n = 1;
    while (i + n < count && n < 128 && same(i, i + n)) ++n;
    // Two to 128 equal pixels become one run packet: header 0x80 | (n - 1), then the pixel once.
    // Five equal pixels, for example, give 0x84.
    if (n >= 2) {
      out.push_back(static_cast<std::uint8_t>(0x80 | (n - 1)));
      out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(i * size),
                 file.begin() + static_cast<std::ptrdiff_t>((i + 1) * size));
    } else {
      while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1))) ++n;
      // The raw packet grows until it holds 128 pixels or the next pixel equals its successor,
      // which leaves that pair to start a run. So A B C C gives raw 0x01 A B, then run 0x81 C.
      out.push_back(static_cast<std::uint8_t>(n - 1));
      out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(i * size),
                 file.begin() + static_cast<std::ptrdiff_t>((i + n) * size));
    }
    i += n;
  }
  return out;
}

}  // namespace JyTool
