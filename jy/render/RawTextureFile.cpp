/*
 * Parses the engine's uncompressed texture file format, from a stream or a memory block, into a
 * PlaneTexture. Every check runs before the texture is touched, so any rejection returns false
 * with the texture as it was; only a complete, well-formed file reaches adoptPixels().
 */
#include "jy/render/RawTextureFile.h"

#include <cstring>
#include <memory>

#include "jy/io/InputStream.h"

namespace Jy {

bool RawTextureFile::read(InputStream& stream, PlaneTexture& texture) {
  std::uint8_t header[kHeaderSize];
  // A stream shorter than the 12-byte header fails here, before any field is looked at.
  if (stream.read_(header, kHeaderSize) != kHeaderSize) return false;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || header[4] != kVersion) return false;
  PlaneTexture::Format format;
  if (!formatOfCode(header[5], format)) return false;
  const std::int32_t bpp = PlaneTexture::bytesPerPixel(format);
  // Little-endian u16: bytes 0x00 0x01 give 256.
  const std::int32_t width = header[6] | header[7] << 8;
  const std::int32_t height = header[8] | header[9] << 8;
  if (header[10] != 0 || header[11] != 0) return false;
  if (width < 1 || height < 1 || width > PlaneTexture::kMaxEdge || height > PlaneTexture::kMaxEdge)
    return false;
  // At most 4096 * 4096 * 4 bytes: fits an s32.
  const std::int32_t bytes = width * height * bpp;
  // The stream is asked about the byte count before the buffer is allocated, so a too-short stream
  // can fail without a large allocation.
  if (!stream.mayHold_(bytes)) return false;
  std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[static_cast<std::size_t>(bytes)]);
  if (stream.read_(pixels.get(), bytes) != bytes) return false;
  std::uint8_t extra;
  // Any byte after the pixels makes the file invalid; the pixel buffer is freed by the unique_ptr
  // on this and every earlier return.
  if (stream.read_(&extra, 1) != 0) return false;
  // Ownership of the buffer passes to the texture through release(), so the unique_ptr does not
  // free it.
  texture.adoptPixels(width, height, format, pixels.release());
  return true;
}

bool RawTextureFile::formatOfCode(std::uint8_t code, PlaneTexture::Format& format) {
  static constexpr PlaneTexture::Format kByCode[] = {PlaneTexture::Format::rgba8, PlaneTexture::Format::rgb8,
                                                     PlaneTexture::Format::luminance8,
                                                     PlaneTexture::Format::luminanceAlpha8};
  // Codes are 1-based; code 3 indexes kByCode[2], luminance8, while 0 and anything above 4 are
  // rejected.
  if (code < 1 || code > 4) return false;
  format = kByCode[code - 1];
  return true;
}

bool RawTextureFile::read(const std::uint8_t* data, std::int32_t size, PlaneTexture& texture) {
  // A null pointer or negative size fails at once; any other block is read through the stream
  // overload, so it gets the same checks.
  if (data == nullptr || size < 0) return false;
  MemoryInputStream stream(data, size);
  return read(stream, texture);
}

}  // namespace Jy
