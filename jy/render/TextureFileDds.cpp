// DirectDraw Surface files: the loader of DXT1-5 and 32-bit BGRA planes and
// cube maps, and the writer of DXT planes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"

namespace Jy {

Log log_bitmap_dds(log_bitmap, PureString("dds"), 1);
BitmapLoader_Dds bitmapLoader_dds;
const std::uint8_t ForceLink::bitmapLoader_dds = 1;

namespace {

constexpr std::uint32_t kMagic = 0x20534444;  // "DDS "
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kRequiredFlags = 0x1007;  // caps, height, width, pixel format
constexpr std::uint32_t kMipMapCountFlag = 0x20000;
constexpr std::uint32_t kFourCcFlag = 0x4;
constexpr std::uint32_t kRgbAlphaFlags = 0x41;
constexpr std::uint32_t kCubeMap = 0x200;
constexpr std::uint32_t kFirstFace = 0x400;
constexpr std::uint32_t kVolume = 0x200000;

// The first character lands in the low byte, so a code matches the four file bytes as word() reads
// them.
constexpr std::uint32_t fourCc(const char (&code)[5]) {
  return static_cast<std::uint32_t>(code[0]) | static_cast<std::uint32_t>(code[1]) << 8 |
         static_cast<std::uint32_t>(code[2]) << 16 | static_cast<std::uint32_t>(code[3]) << 24;
}

constexpr std::int32_t value(PixelFormat format) { return static_cast<std::int32_t>(format); }

// Copies through memcpy, so any offset works regardless of alignment; the word comes back in host
// byte order, as writeWord puts it out.
std::uint32_t word(const std::uint8_t* header, std::int32_t offset) {
  std::uint32_t v;
  std::memcpy(&v, header + offset, 4);
  return v;
}

// The format of a header's pixel-format block; None when not accepted.
PixelFormat formatOf(const std::uint8_t* header) {
  // The pixel-format block must declare its own size as 32, or nothing is accepted.
  if (word(header, 76) != 32) return PixelFormat::None;
  const std::uint32_t flags = word(header, 80);
  if ((flags & kFourCcFlag) != 0) {
    const std::uint32_t code = word(header, 84);
    constexpr std::uint32_t codes[5] = {fourCc("DXT1"), fourCc("DXT2"), fourCc("DXT3"), fourCc("DXT4"),
                                        fourCc("DXT5")};
    for (std::int32_t n = 0; n < 5; ++n) {
      // Relies on the five DXT formats following PixelFormat::Dxt1 in order: "DXT3" is found at n
      // = 2 and yields Dxt1 + 2.
      if (code == codes[n]) return static_cast<PixelFormat>(value(PixelFormat::Dxt1) + n);
    }
    return PixelFormat::None;
  }
  // Uncompressed data is accepted only with both kRgbAlphaFlags bits set, 32 bits per pixel and
  // the exact BGRA masks; any other layout returns None.
  if ((flags & kRgbAlphaFlags) != kRgbAlphaFlags || word(header, 88) != 32 ||
      word(header, 92) != 0x00FF0000 || word(header, 96) != 0x0000FF00 || word(header, 100) != 0x000000FF ||
      word(header, 104) != 0xFF000000) {
    return PixelFormat::None;
  }
  return PixelFormat::R8G8B8A8;
}

// Reads `bytes` of pixels; 32-bit BGRA pixels become RGBA.
bool readPixels(InputStream& stream, std::uint8_t* destination, std::int64_t bytes, PixelFormat format) {
  if (!BitmapLoader::readArray(stream, destination, bytes)) return false;
  if (format == PixelFormat::R8G8B8A8) {
    // Swaps bytes 0 and 2 of each whole 4-byte pixel; a trailing partial pixel is left as read.
    for (std::int64_t at = 0; at + 3 < bytes; at += 4) std::swap(destination[at], destination[at + 2]);
  }
  return true;
}

// Writes in host byte order, mirroring word().
void writeWord(BufferedOutputStream& out, std::uint32_t value) { out.write(&value, 4); }

}  // namespace

BitmapLoader_Dds::BitmapLoader_Dds() : BitmapLoader(PureString("Dds"), 0) {}

bool BitmapLoader_Dds::canLoad(InputStream& stream) {
  // A stream too short for the magic is simply not a DDS file.
  const std::int64_t start = stream.getPosition();
  std::uint32_t magic = 0;
  const bool read = stream.read_(&magic, 4) == 4;
  // A failed rewind reports false even when the magic matched, since the loader would then start
  // at the wrong place.
  if (!stream.seekSet(start)) return false;
  return read && magic == kMagic;
}

Texture* BitmapLoader_Dds::loadTexture(InputStream& stream, VMemoryAllocator_Raw*, VMemoryAllocator_Raw*) {
  // Four magic bytes plus the 124-byte header, so the offsets given to word() count from the
  // magic.
  std::uint8_t header[128];
  if (stream.read_(header, sizeof header) != static_cast<std::int32_t>(sizeof header)) return nullptr;
  if (word(header, 0) != kMagic || word(header, 4) != kHeaderSize ||
      (word(header, 8) & kRequiredFlags) != kRequiredFlags) {
    return nullptr;
  }
  const std::uint32_t height = word(header, 12);
  const std::uint32_t width = word(header, 16);
  // A count of 0 with the flag set is how some writers say "one level".
  const std::uint32_t levels =
      (word(header, 8) & kMipMapCountFlag) != 0 ? std::max(word(header, 28), 1u) : 1u;
  const PixelFormat format = formatOf(header);
  const std::uint32_t caps2 = word(header, 112);
  if (format == PixelFormat::None || (caps2 & kVolume) != 0) return nullptr;
  // Checked while still unsigned, so the int32 casts below cannot go negative.
  if (width < 1 || height < 1 || width > kMaxTextureEdge || height > kMaxTextureEdge) return nullptr;
  const auto w = static_cast<std::int32_t>(width);
  const auto h = static_cast<std::int32_t>(height);
  // More levels than the full chain for these edges would overrun the pixel array, so the file is
  // refused.
  if (levels > static_cast<std::uint32_t>(fullMipChainLength(w, h))) return nullptr;
  const auto n = static_cast<std::int32_t>(levels);

  if ((caps2 & kCubeMap) != 0) {
    if (w != h) return nullptr;
    // Held by unique_ptr so every early return deletes the partial texture; release hands it to
    // the caller.
    std::unique_ptr<CubeTexture> cube(new CubeTexture());
    cube->size = w;
    cube->format = format;
    cube->nMipmaps = n;
    const std::int64_t face = cube->pixelsSizeInBytes_face();
    // The six face bits are kFirstFace shifted by 0 to 5; a file with only +X and -Z gives faces =
    // 2.
    const std::int32_t faces = __builtin_popcount(caps2 & (0x3F * kFirstFace));
    // The stream is checked for the bytes of the present faces before anything is allocated;
    // createPixels with bytes 0 allocates all six faces.
    if (!stream.mayHold_(faces * face) || cube->createPixels(w, format, n) == nullptr) return nullptr;
    // Faces the file leaves out are black.
    std::memset(cube->pixels, 0, static_cast<std::size_t>(6 * face));
    // Present faces come from the file in GL order; slot k keeps the zeros from memset when its
    // bit is clear.
    for (std::int32_t k = 0; k < 6; ++k) {
      if ((caps2 & (kFirstFace << k)) != 0 && !readPixels(stream, cube->pixels + k * face, face, format)) {
        return nullptr;
      }
    }
    return cube.release();
  }
  std::unique_ptr<PlaneTexture> plane(new PlaneTexture());
  plane->width = w;
  plane->height = h;
  plane->format = format;
  plane->nMipmaps = n;
  const std::int64_t bytes = plane->pixelsSizeInBytes();
  // createPixels sets the same size, format and levels again, so `bytes` matches the allocated
  // array.
  if (!stream.mayHold_(bytes) || plane->createPixels(w, h, format, n) == nullptr ||
      !readPixels(stream, plane->pixels, bytes, format)) {
    return nullptr;
  }
  return plane.release();
}

// Never reloads in place.
bool BitmapLoader_Dds::reloadTexture(InputStream&, Texture&) { return false; }

void PlaneTexture::saveDds(BufferedOutputStream& out) const {
  const auto v = static_cast<std::int32_t>(format);
  writeWord(out, kMagic);
  writeWord(out, kHeaderSize);
  // This value includes every kRequiredFlags bit and kMipMapCountFlag, so the loader above accepts
  // the file and reads nMipmaps.
  writeWord(out, 0xA1007);
  writeWord(out, static_cast<std::uint32_t>(height));
  writeWord(out, static_cast<std::uint32_t>(width));
  std::uint32_t code;
  bool halfByte = false;
  switch (v) {
    case 34:
    case 55:
      code = fourCc("DXT1");
      halfByte = true;
      break;
    case 36:
    case 57:
      code = fourCc("DXT3");
      break;
    case 38:
    case 59:
      code = fourCc("DXT5");
      break;
    default:
      JY_FATAL("saveDds: only DXT1, DXT3 and DXT5 textures are written");
  }
  // Texel count of level 0, halved for DXT1 at four bits per texel: 256 x 256 DXT1 gives 32768.
  const auto area = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
  writeWord(out, halfByte ? area / 2 : area);
  writeWord(out, 0);
  writeWord(out, static_cast<std::uint32_t>(nMipmaps));
  // Eleven zero words bring the output to offset 76, where formatOf expects the pixel-format
  // block.
  for (std::int32_t i = 0; i < 11; ++i) writeWord(out, 0);
  writeWord(out, 32);
  writeWord(out, kFourCcFlag);
  writeWord(out, code);
  for (std::int32_t i = 0; i < 5; ++i) writeWord(out, 0);
  writeWord(out, 0x401008);
  // The first of these zeros sits at offset 112, so the loader finds no cube or volume bits and
  // reads a plane.
  for (std::int32_t i = 0; i < 4; ++i) writeWord(out, 0);
  const std::int64_t bytes = pixelsSizeInBytes();
  if (bytes > 0 && pixels == nullptr) JY_FATAL("saveDds: the pixels are no longer in main memory");
  // The Xbox 360 forms hold every 16-bit word byte-swapped.
  const bool swapped = v >= 55;
  // The copy goes through a buffer so the swap never changes the texture's own pixels; its even
  // size keeps each byte pair inside one chunk.
  std::uint8_t chunk[4096];
  for (std::int64_t at = 0; at < bytes; at += sizeof chunk) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(bytes - at, sizeof chunk));
    std::memcpy(chunk, pixels + at, static_cast<std::size_t>(n));
    if (swapped) {
      for (std::int32_t i = 0; i + 1 < n; i += 2) std::swap(chunk[i], chunk[i + 1]);
    }
    out.write(chunk, n);
  }
}

}  // namespace Jy
