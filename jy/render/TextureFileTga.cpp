// Truevision TGA files: the loader of uncompressed (type 2) and run-length
// (type 10) true-colour images of 24 and 32 bits, either vertical origin.
#include <algorithm>
#include <cstring>
#include <memory>

#include "jy/core/Log.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"

namespace Jy {

Log log_bitmap_tga(log_bitmap, PureString("tga"), 1);
BitmapLoader_Tga bitmapLoader_tga;
const std::uint8_t ForceLink::bitmapLoader_tga = 1;

namespace {

constexpr std::int32_t kHeaderBytes = 18;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kRunLengthTrueColour = 10;
constexpr std::uint8_t kOriginBottomLeft = 0;
constexpr std::uint8_t kOriginTopLeft = 2;

std::int32_t u16(const std::uint8_t* at) { return at[0] | at[1] << 8; }

// Skips `count` bytes by reading them; false when the stream ends first.
bool skip(InputStream& stream, std::int64_t count) {
  std::uint8_t sink[256];
  while (count > 0) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, sizeof sink));
    if (stream.read_(sink, n) != n) return false;
    count -= n;
  }
  return true;
}

// File pixels are blue, green, red (, alpha).
void swapRedBlue(std::uint8_t* pixels, std::int64_t count, std::int32_t size) {
  for (std::int64_t i = 0; i < count; ++i) std::swap(pixels[i * size], pixels[i * size + 2]);
}

// Packets of run-length data until `count` pixels are covered; a packet
// reaching past the last pixel is clipped there.
bool readRunLength(InputStream& stream, std::uint8_t* pixels, std::int64_t count, std::int32_t size) {
  std::int64_t done = 0;
  while (done < count) {
    std::uint8_t head;
    if (stream.read_(&head, 1) != 1) return false;
    const std::int64_t covered = (head & 0x7F) + 1;
    const std::int64_t kept = std::min(covered, count - done);
    std::uint8_t* at = pixels + done * size;
    if ((head & 0x80) != 0) {
      std::uint8_t value[4];
      if (stream.read_(value, size) != size) return false;
      for (std::int64_t i = 0; i < kept; ++i)
        std::memcpy(at + i * size, value, static_cast<std::size_t>(size));
    } else {
      const auto bytes = static_cast<std::int32_t>(kept * size);
      if (stream.read_(at, bytes) != bytes || !skip(stream, (covered - kept) * size)) return false;
    }
    done += kept;
  }
  return true;
}

}  // namespace

BitmapLoader_Tga::BitmapLoader_Tga() : BitmapLoader(PureString("Tga"), 0) {}

bool BitmapLoader_Tga::canLoad(InputStream& stream) {
  // A stream too short for the three bytes is simply not a TGA file.
  const std::int64_t start = stream.getPosition();
  std::uint8_t head[3];
  const bool read = stream.read_(head, 3) == 3;
  if (!stream.seekSet(start) || !read) return false;
  const std::uint8_t type = head[2];
  return head[1] <= 1 && (type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11);
}

Texture* BitmapLoader_Tga::loadTexture(InputStream& stream, VMemoryAllocator_Raw*, VMemoryAllocator_Raw*) {
  std::uint8_t header[kHeaderBytes];
  if (stream.read_(header, kHeaderBytes) != kHeaderBytes) return nullptr;
  const std::uint8_t mapType = header[1];
  const std::uint8_t type = header[2];
  const std::int32_t mapLength = u16(header + 5);
  const std::uint8_t mapEntryBits = header[7];
  const std::int32_t width = u16(header + 12);
  const std::int32_t height = u16(header + 14);
  const std::uint8_t depth = header[16];
  const std::int32_t origin = (header[17] >> 4) & 3;
  // Colour-mapped, grey, 16-bit and right-to-left images are not decoded.
  if ((type != kTrueColour && type != kRunLengthTrueColour) || mapType > 1 || (depth != 24 && depth != 32) ||
      (origin != kOriginBottomLeft && origin != kOriginTopLeft)) {
    return nullptr;
  }
  if (width < 1 || height < 1 || width > kMaxTextureEdge || height > kMaxTextureEdge) return nullptr;
  if (!skip(stream, header[0])) return nullptr;
  if (mapType == 1) {
    if (mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32) return nullptr;
    if (!skip(stream, std::int64_t{mapEntryBits} * mapLength / 8)) return nullptr;
  }
  const std::int32_t size = depth / 8;
  const std::int64_t count = std::int64_t{width} * height;
  // The least data that can cover the image: whole pixels, or runs of 128.
  const std::int64_t least = type == kTrueColour ? count * size : (count + 127) / 128 * (1 + size);
  if (!stream.mayHold_(least)) return nullptr;
  std::unique_ptr<PlaneTexture> texture(new PlaneTexture());
  std::uint8_t* pixels =
      texture->createPixels(width, height, depth == 24 ? PixelFormat::R8G8B8 : PixelFormat::R8G8B8A8, 1);
  if (pixels == nullptr) return nullptr;
  if (type == kTrueColour) {
    if (stream.read_(pixels, static_cast<std::int32_t>(count * size)) != count * size) return nullptr;
  } else if (!readRunLength(stream, pixels, count, size)) {
    return nullptr;
  }
  swapRedBlue(pixels, count, size);
  if (origin == kOriginBottomLeft) {
    const std::int64_t row = std::int64_t{width} * size;
    for (std::int32_t y = 0; y < height / 2; ++y) {
      std::swap_ranges(pixels + y * row, pixels + (y + 1) * row, pixels + (height - 1 - y) * row);
    }
  }
  if ((width & (width - 1)) == 0 && (height & (height - 1)) == 0) {
    ExporterMessages discarded;
    texture->generateMissingMipmaps(discarded);
  }
  return texture.release();
}

bool BitmapLoader_Tga::reloadTexture(InputStream&, Texture&) { return false; }

}  // namespace Jy
