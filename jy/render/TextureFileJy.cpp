// The engine texture file (.jyt): the loader and the two writers.
//
//   plane (kind 16): magic, kind, format code, width, height, level count,
//                    then the pixel data of every level
//   cube (kind 18):  magic, kind, format code, edge, level count, then six
//                    faces' pixel data
//
// All words are u32 little-endian. Pixel data is the texture's own array
// (plain), three bytes a pixel for code 24, or, for the block formats of a
// plane, split into streams of block parts: bytes 0-3 then 4-7 of every
// 8-byte block, bytes 0-7, 8-11, 12-15 of every 16-byte block. Cubes are
// always plain.
#include <algorithm>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/core/MemoryAllocator.h"
#include "jy/core/OutputStream.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/Texture.h"

namespace Jy {

Log log_bitmap_jy(log_bitmap, PureString("jy"), 1);
BitmapLoader_Jy bitmapLoader_jy;
const std::uint8_t ForceLink::bitmapLoader_jy = 1;

namespace {

enum class Layout { plain, rgb24, split };

struct Coding {
  PixelFormat format = PixelFormat::None;
  Layout layout = Layout::plain;
};

// The format and layout of a file code; format None for a code that cannot
// be read.
Coding planeCoding(std::uint32_t code) {
  // f turns a raw number into a PixelFormat for the range rules below. The switch handles the
  // codes that have one fixed format, and the ranges after it cover only what the switch leaves.
  const auto f = [](std::uint32_t v) { return static_cast<PixelFormat>(v); };
  switch (code) {
    case 20:
      return {PixelFormat::R8G8B8, Layout::plain};
    case 22:
      return {PixelFormat::R8G8B8A8, Layout::plain};
    case 23:
      return {PixelFormat::A8R8G8B8, Layout::plain};
    case 24:
      return {PixelFormat::R8G8B8X8, Layout::rgb24};
    case 138:
      return {PixelFormat::Etc1, Layout::plain};
    case 192:
      return {PixelFormat::R8G8B8A8_Psp2, Layout::plain};
    default:
      break;
  }
  // Each range maps codes to format values by a fixed offset. For example, code 66 gives format
  // value 36 and code 82 gives 57. The first three ranges are the block formats a plane stores as
  // split streams; the later ranges are stored plain.
  if (code >= 64 && code <= 68) return {f(code - 30), Layout::split};
  if (code >= 80 && code <= 84) return {f(code - 25), Layout::split};
  if (code >= 96 && code <= 100) return {f(code - 27), Layout::split};
  if (code >= 128 && code <= 131) return {f(code - 88), Layout::plain};
  if (code >= 144 && code <= 147) return {f(code - 70), Layout::plain};
  if (code >= 160 && code <= 163) return {f(code - 82), Layout::plain};
  // Any other code returns the default Coding, with format None, which readPlaneBody rejects.
  return {};
}

// Uses the same offsets as planeCoding, but returns only a format because cube data is always
// plain. Here the 128 range reaches 135 (format values 40 to 47). Codes 20 to 24, 160 to 163 and
// 192 have no cube form.
PixelFormat cubeFormat(std::uint32_t code) {
  if (code >= 64 && code <= 68) return static_cast<PixelFormat>(code - 30);
  if (code >= 80 && code <= 84) return static_cast<PixelFormat>(code - 25);
  if (code >= 96 && code <= 100) return static_cast<PixelFormat>(code - 27);
  if (code >= 128 && code <= 135) return static_cast<PixelFormat>(code - 88);
  if (code == 138) return PixelFormat::Etc1;
  if (code >= 144 && code <= 147) return static_cast<PixelFormat>(code - 70);
  return PixelFormat::None;
}

// The file code of a format, 0 for none. `headerOnly` marks the formats
// whose header the writers write before stopping.
std::uint32_t codeOf(PixelFormat format, bool cube, bool& headerOnly) {
  // For planes, the switch gives the codes that planeCoding matches one by one. Values 26 and 28
  // both get code 24, so a file written from either loads back as whatever format planeCoding
  // gives for code 24. A cube skips the switch and goes straight to the ranges.
  const auto v = static_cast<std::uint32_t>(format);
  headerOnly = false;
  if (!cube) {
    switch (v) {
      case 24:
        return 20;
      case 32:
        return 22;
      case 30:
        return 23;
      case 26:
      case 28:
        return 24;
      case 68:
        return 192;
      case 82:
      case 83:
        // Plane values 82 and 83 get codes 224 and 225, which planeCoding does not read back.
        headerOnly = true;
        return v == 82 ? 224 : 225;
      default:
        break;
    }
  }
  // These ranges invert planeCoding and cubeFormat. For example, value 36 gives code 66, and 66 -
  // 30 is 36 again.
  if (v >= 34 && v <= 38) return v + 30;
  if (v >= 55 && v <= 59) return v + 25;
  if (v >= 69 && v <= 73) return v + 27;
  // Values 40 to 47 become codes 128 to 135. planeCoding reads only 128 to 131 back; cubeFormat
  // reads all eight.
  if (v >= 40 && v <= 47) return v + 88;
  if (v == 48) return 138;
  if (v >= 74 && v <= 77) return v + 70;
  // Values 78 to 81 become codes 160 to 163, which only planeCoding reads.
  if (v >= 78 && v <= 81) return v + 82;
  // Values 84, 86 and 88 get codes 240, 242 and 244. No reader in this file accepts these codes.
  if (v == 84 || v == 86 || v == 88) {
    headerOnly = true;
    return v + 156;
  }
  // 0 tells both writers there is no code; they stop fatally before writing anything.
  return 0;
}

// Copies the four stored bytes into value as they are. Returns true only when all four arrived.
bool readWord(InputStream& stream, std::uint32_t& value) { return stream.read_(&value, 4) == 4; }

// `units` units of Unit bytes, the i-th to destination + i * Stride (with
// byte Unit set to 255 when widening); straight from the stream's window
// while whole units are there. Fixed sizes let every copy inline.
template <std::int32_t Unit, std::int32_t Stride, bool Widen = false>
bool readScattered(InputStream& stream, std::uint8_t* destination, std::int64_t units) {
  // Each pass does one of two things. If at least one whole unit is buffered, it copies every
  // whole unit in the stream's window through cursor. Otherwise it reads a single unit through
  // read_, which can fetch more data.
  while (units > 0) {
    // n counts the whole units inside the window. For example, 10 buffered bytes with Unit 4 give
    // n = 2, and the 2 bytes left over go through the single-unit path on the next pass.
    std::int64_t n = std::min<std::int64_t>(units, stream.bytesInWindow() / Unit);
    if (n == 0) {
      std::uint8_t one[Unit];
      if (stream.read_(one, Unit) != Unit) return false;
      std::memcpy(destination, one, Unit);
      // Widen writes the byte just past the unit, so it needs Stride > Unit. With Unit 3 and
      // Stride 4, the fourth byte of each 4-byte pixel becomes 255.
      if constexpr (Widen) destination[Unit] = 0xFF;
      destination += Stride;
      --units;
      continue;
    }
    // cursor moves past the n units before they are copied, so the window never hands out the same
    // bytes twice.
    const std::uint8_t* from = stream.cursor;
    stream.cursor += n * Unit;
    units -= n;
    for (; n > 0; --n, from += Unit, destination += Stride) {
      std::memcpy(destination, from, Unit);
      if constexpr (Widen) destination[Unit] = 0xFF;
    }
  }
  return true;
}

// The plane body after the kind word: fills the texture, false for a code
// it cannot read, a size out of range, or too few bytes.
bool readPlaneBody(InputStream& stream, PlaneTexture& texture) {
  // Reads the words in file order: code, width and height, then the level count. The code is
  // checked before levels is read.
  std::uint32_t code;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t levels;
  if (!readWord(stream, code) || !readWord(stream, width) || !readWord(stream, height)) return false;
  const Coding coding = planeCoding(code);
  if (coding.format == PixelFormat::None) return false;
  if (!readWord(stream, levels)) return false;
  // Bounds both sides, so the casts to int32 below keep their values.
  if (width < 1 || height < 1 || width > kMaxTextureEdge || height > kMaxTextureEdge) return false;
  const auto w = static_cast<std::int32_t>(width);
  const auto h = static_cast<std::int32_t>(height);
  // Rejects more levels than the full chain for these sides. A count of zero passes this check.
  if (levels > static_cast<std::uint32_t>(fullMipChainLength(w, h))) return false;
  // A scratch texture gives the byte size for the header's values without allocating any pixels.
  PlaneTexture probe;
  probe.width = w;
  probe.height = h;
  probe.format = coding.format;
  probe.nMipmaps = static_cast<std::int32_t>(levels);
  const std::int64_t size = probe.pixelsSizeInBytes();
  // The size is checked before allocation, so a header that promises more than the stream can hold
  // fails without taking memory. An rgb24 file holds 3 of every 4 array bytes; for example, a 4 x
  // 4 single level needs 64 array bytes but 48 file bytes.
  if (!stream.mayHold_(coding.layout == Layout::rgb24 ? size / 4 * 3 : size)) return false;
  // A null return means the array could not be made.
  std::uint8_t* pixels = texture.createPixels(w, h, coding.format, probe.nMipmaps);
  if (pixels == nullptr) return false;
  bool read = true;
  switch (coding.layout) {
    case Layout::plain:
      read = BitmapLoader::readArray(stream, pixels, size);
      break;
    case Layout::rgb24:
      // Reads size / 4 pixels of three bytes each into the front of each 4-byte pixel; the fourth
      // byte is set to 255.
      read = readScattered<3, 4, true>(stream, pixels, size / 4);
      break;
    case Layout::split:
      // 8-byte blocks come in two passes: bytes 0-3 of every block, then bytes 4-7 of every block.
      // For example, with two blocks the file holds block 0 bytes 0-3, block 1 bytes 0-3, block 0
      // bytes 4-7, then block 1 bytes 4-7.
      if (pixelFormatBlockBytes(coding.format) == 8) {
        const std::int64_t blocks = size / 8;
        read = readScattered<4, 8>(stream, pixels, blocks) && readScattered<4, 8>(stream, pixels + 4, blocks);
      } else {
        // 16-byte blocks come in three passes: 8 bytes, then 4, then 4 of every block, at offsets
        // 0, 8 and 12.
        const std::int64_t blocks = size / 16;
        read = readScattered<8, 16>(stream, pixels, blocks) &&
               readScattered<4, 16>(stream, pixels + 8, blocks) &&
               readScattered<4, 16>(stream, pixels + 12, blocks);
      }
      break;
  }
  // After a short read the half-filled array is freed, so the texture is not left with partial
  // pixels.
  if (!read) texture.freeFromMainMemory();
  return read;
}

// With an object allocator, the texture is built in memory taken from it and records that
// allocator in objectAllocator. Without one, it uses plain new. Either way, pixel arrays come from
// the pixels allocator.
template <class T>
T* makeTexture(VMemoryAllocator_Raw* objects, VMemoryAllocator_Raw* pixels) {
  T* texture;
  if (objects != nullptr) {
    texture = new (objects->allocate(sizeof(T))) T();
    texture->objectAllocator = objects;
  } else {
    texture = new T();
  }
  texture->allocator = pixels;
  return texture;
}

Texture* readCube(InputStream& stream, VMemoryAllocator_Raw* objects, VMemoryAllocator_Raw* pixels) {
  std::uint32_t code;
  std::uint32_t edge;
  std::uint32_t levels;
  // The cube header has one edge word in place of width and height.
  if (!readWord(stream, code) || !readWord(stream, edge) || !readWord(stream, levels)) return nullptr;
  const PixelFormat format = cubeFormat(code);
  // Applies the same checks as the plane body, using the edge for both sides.
  if (format == PixelFormat::None || edge < 1 || edge > kMaxTextureEdge ||
      levels > static_cast<std::uint32_t>(
                   fullMipChainLength(static_cast<std::int32_t>(edge), static_cast<std::int32_t>(edge)))) {
    return nullptr;
  }
  CubeTexture probe;
  probe.size = static_cast<std::int32_t>(edge);
  probe.format = format;
  probe.nMipmaps = static_cast<std::int32_t>(levels);
  const std::int64_t face = probe.pixelsSizeInBytes_face();
  // Checked before makeTexture, so a short stream fails without allocating anything.
  if (!stream.mayHold_(6 * face)) return nullptr;
  CubeTexture* texture = makeTexture<CubeTexture>(objects, pixels);
  std::uint8_t* array = texture->createPixels(probe.size, format, probe.nMipmaps);
  // Each face's whole chain lies at k * face. The first failed read sets array to null, which ends
  // the loop.
  for (std::int32_t k = 0; array != nullptr && k < 6; ++k) {
    if (!BitmapLoader::readArray(stream, array + k * face, face)) array = nullptr;
  }
  // This covers both a failed createPixels and a short read; the texture object is deleted in
  // either case.
  if (array == nullptr) {
    delete texture;
    return nullptr;
  }
  return texture;
}

void writeWord(BufferedOutputStream& out, std::uint32_t value) { out.write(&value, 4); }

void writeBytes(BufferedOutputStream& out, const std::uint8_t* data, std::int64_t count) {
  while (count > 0) {
    // Writes in chunks of at most 2^30 bytes, because the count is cast to int32. For example, 3 *
    // 2^30 bytes go out as three writes.
    const auto chunk = static_cast<std::int32_t>(std::min<std::int64_t>(count, 1 << 30));
    out.write(data, chunk);
    data += chunk;
    count -= chunk;
  }
}

// Bytes [offset, offset + unit) of every `stride` bytes, gathered through a
// small buffer.
void writeGathered(BufferedOutputStream& out, const std::uint8_t* data, std::int64_t units, std::int32_t unit,
                   std::int32_t stride) {
  // Units are packed into the buffer, which is flushed when another unit would not fit. For
  // example, with unit 3 the flush comes after 1365 units, when used is 4095.
  std::uint8_t chunk[4096];
  std::int32_t used = 0;
  for (std::int64_t i = 0; i < units; ++i) {
    std::memcpy(chunk + used, data + i * stride, static_cast<std::size_t>(unit));
    used += unit;
    if (used + unit > static_cast<std::int32_t>(sizeof chunk)) {
      out.write(chunk, used);
      used = 0;
    }
  }
  // Writes whatever is left in the buffer; this can be zero bytes.
  out.write(chunk, used);
}

// These are the two words that canLoad and loadTexture check first.
void writeHeader(BufferedOutputStream& out, std::uint32_t kind) {
  writeWord(out, EngineFileHeader::magicValue);
  writeWord(out, kind);
}

}  // namespace

// ---------------------------------------------------------------- loader

BitmapLoader_Jy::BitmapLoader_Jy() : BitmapLoader(PureString("Jy"), 100) {}

bool BitmapLoader_Jy::canLoad(InputStream& stream) {
  // Reads the two words and seeks back to start, so loadTexture sees the stream from the same
  // place. A failed seek reports false.
  const std::int64_t start = stream.getPosition();
  std::uint32_t magic;
  std::uint32_t kind;
  if (!readWord(stream, magic) || !readWord(stream, kind)) {
    stream.seekSet(start);
    return false;
  }
  if (!stream.seekSet(start)) return false;
  return magic == EngineFileHeader::magicValue &&
         (kind == EngineFileHeader::kindPlaneTexture || kind == EngineFileHeader::kindCubeTexture);
}

Texture* BitmapLoader_Jy::loadTexture(InputStream& stream, VMemoryAllocator_Raw* objects,
                                      VMemoryAllocator_Raw* pixels) {
  std::uint32_t magic;
  std::uint32_t kind;
  if (!readWord(stream, magic) || !readWord(stream, kind) || magic != EngineFileHeader::magicValue) {
    return nullptr;
  }
  // A cube builds its own texture inside readCube; a plane is built here.
  if (kind == EngineFileHeader::kindCubeTexture) return readCube(stream, objects, pixels);
  if (kind != EngineFileHeader::kindPlaneTexture) return nullptr;
  PlaneTexture* texture = makeTexture<PlaneTexture>(objects, pixels);
  // readPlaneBody has already freed any pixels; only the object is left to delete.
  if (!readPlaneBody(stream, *texture)) {
    delete texture;
    return nullptr;
  }
  return texture;
}

// Refills an existing texture in place. It takes plane files only, and only when the texture is a
// PlaneTexture; a cube file or a CubeTexture gives false.
bool BitmapLoader_Jy::reloadTexture(InputStream& stream, Texture& texture) {
  std::uint32_t magic;
  std::uint32_t kind;
  if (!readWord(stream, magic) || !readWord(stream, kind)) return false;
  auto* plane = dynamic_cast<PlaneTexture*>(&texture);
  if (magic != EngineFileHeader::magicValue || kind != EngineFileHeader::kindPlaneTexture ||
      plane == nullptr) {
    return false;
  }
  return readPlaneBody(stream, *plane);
}

// ---------------------------------------------------------------- writers

void PlaneTexture::saveJyt(BufferedOutputStream& out) const {
  bool headerOnly;
  // A format with code 0 stops here before any byte is written.
  const std::uint32_t code = codeOf(format, false, headerOnly);
  if (code == 0) JY_FATAL("saveJyt: pixel format without a texture file code");
  writeHeader(out, EngineFileHeader::kindPlaneTexture);
  writeWord(out, code);
  writeWord(out, static_cast<std::uint32_t>(width));
  writeWord(out, static_cast<std::uint32_t>(height));
  writeWord(out, static_cast<std::uint32_t>(nMipmaps));
  if (headerOnly) JY_FATAL("saveJyt: the texture file carries no pixels of this format");
  const std::int64_t size = pixelsSizeInBytes();
  if (size > 0 && pixels == nullptr) JY_FATAL("saveJyt: the pixels are no longer in main memory");
  // For code 24, the three colour bytes of every 4-byte pixel are gathered. They start at byte 1
  // for X8R8G8B8 and at byte 0 otherwise. readScattered puts them back at bytes 0-2.
  if (code == 24) {
    writeGathered(out, pixels + (format == PixelFormat::X8R8G8B8 ? 1 : 0), size / 4, 3, 4);
  } else if (const std::int32_t block = pixelFormatBlockBytes(format); block == 8) {
    writeGathered(out, pixels, size / 8, 4, 8);
    writeGathered(out, pixels + 4, size / 8, 4, 8);
  } else if (block == 16) {
    writeGathered(out, pixels, size / 16, 8, 16);
    writeGathered(out, pixels + 8, size / 16, 4, 16);
    writeGathered(out, pixels + 12, size / 16, 4, 16);
  } else {
    // All other formats are written as the array stands.
    writeBytes(out, pixels, size);
  }
}

void CubeTexture::saveJyt(BufferedOutputStream& out) const {
  bool headerOnly;
  const std::uint32_t code = codeOf(format, true, headerOnly);
  if (code == 0) JY_FATAL("saveJyt: pixel format without a cube texture file code");
  writeHeader(out, EngineFileHeader::kindCubeTexture);
  writeWord(out, code);
  writeWord(out, static_cast<std::uint32_t>(size));
  writeWord(out, static_cast<std::uint32_t>(nMipmaps));
  if (headerOnly) JY_FATAL("saveJyt: the texture file carries no pixels of this format");
  // The cube array is written whole: six faces back to back.
  const std::int64_t bytes = 6 * pixelsSizeInBytes_face();
  if (bytes > 0 && pixels == nullptr) JY_FATAL("saveJyt: the pixels are no longer in main memory");
  writeBytes(out, pixels, bytes);
}

}  // namespace Jy
