/*
 * Manages the pixel arrays of plane and cube textures in main memory and their upload to GL
 * contexts. Each texture has a slot in each context's bitmap manager, at the texture's index,
 * holding its GL name and an upload count: the first upload creates and fills the GL texture,
 * later ones only count, and removeBitmap deletes it when the count falls to zero. Uploads pick a
 * GL form per pixel format, decode S3TC in a copy where the context lacks it, pad small PVRTC
 * levels and skip levels above GL_MAX_TEXTURE_SIZE; plane textures without a drawable form or
 * pixels show a magenta checker instead.
 */
#include "jy/render/Texture.h"

#include "jy/render/GlApi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/core/MemoryAllocator.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapLoader.h"
#include "jy/render/BitmapManager.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

Log log_bitmap(log_jy, PureString("bitmap"), logNotice);

namespace {

// v > 0 rules out 0 and negatives; v & (v - 1) clears the lowest set bit, so 64 & 63 = 0 passes
// while 48 & 47 = 32 fails.
bool isPowerOfTwo(std::int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Formats a file can carry (a texture file, or a GUI font file for 88) but
// GL ES cannot take as they stand: they are drawn as the missing texture.
bool fileOnlyFormat(PixelFormat format) {
  const auto v = static_cast<std::int32_t>(format);
  return v == 30 || v == 48 || (v >= 55 && v <= 59) || (v >= 68 && v <= 81) || v == 88;
}

// Told once per format, so a table full of such textures does not flood the log.
bool warnedFormats[kPixelFormatCount];

void warnUndrawable(const Texture& texture, PixelFormat format) {
  const auto v = static_cast<std::int32_t>(format);
  if (v < 0 || v >= kPixelFormatCount || warnedFormats[v]) return;
  warnedFormats[v] = true;
  JY_LOG(log_bitmap, logWarning, "Texture %n: pixel format %n cannot be drawn here, shown as missing",
         texture.name, v);
}

// GL's idea of a PVRTC level's size: at least 8 x 8 (4-bit) or 16 x 8
// (2-bit) pixels, however small the level.
std::int64_t pvrtcGlSize(PixelFormat format, std::int32_t w, std::int32_t h) {
  const bool twoBit = format == PixelFormat::Pvrtc2Rgb || format == PixelFormat::Pvrtc2Rgba;
  const std::int64_t minW = twoBit ? 16 : 8;
  // The + 7 rounds bits up to whole bytes. Example: a 4 x 4 level of 4-bit PVRTC counts as 8 x 8 x
  // 4 = 256 bits, 32 bytes; of 2-bit, 16 x 8 x 2 = 256 bits, also 32.
  return (std::max<std::int64_t>(w, minW) * std::max<std::int64_t>(h, 8) * (twoBit ? 2 : 4) + 7) / 8;
}

struct GlUpload {
  enum Kind { none, plain, compressed } kind = none;
  GLenum internalFormat = 0;
  GLenum format = 0;
  // 4 is GL's default unpack alignment, so uploadLevel changes the setting only for formats that
  // differ and puts 4 back after.
  GLint alignment = 4;
};

// How the context takes a format; `none` for the formats it cannot draw.
GlUpload glUploadOf(const GraphicsContext& context, PixelFormat format) {
  switch (format) {
    case PixelFormat::L8A8:
      // Alignment 1 because rows of 2- or 3-byte texels need not fill a multiple of 4 bytes: a
      // 5-texel RGB row is 15 bytes.
      return {GlUpload::plain, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 1};
    case PixelFormat::R8G8B8:
      return {GlUpload::plain, GL_RGB, GL_RGB, 1};
    case PixelFormat::R8G8B8X8:
    case PixelFormat::Format31:
    case PixelFormat::R8G8B8A8:
      return {GlUpload::plain, GL_RGBA, GL_RGBA, 4};
    case PixelFormat::Dxt1:
      // Compressed forms give only the internal format, all glCompressedTexImage2D takes; without
      // the extension the format cannot be drawn here.
      return {context.hasS3tc() ? GlUpload::compressed : GlUpload::none, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT};
    case PixelFormat::Dxt2:
    case PixelFormat::Dxt3:
      return {context.hasS3tc() ? GlUpload::compressed : GlUpload::none, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT};
    case PixelFormat::Dxt4:
    case PixelFormat::Dxt5:
      return {context.hasS3tc() ? GlUpload::compressed : GlUpload::none, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
    case PixelFormat::Pvrtc2Rgb:
      return {context.hasPvrtc() ? GlUpload::compressed : GlUpload::none, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG};
    case PixelFormat::Pvrtc2Rgba:
      return {context.hasPvrtc() ? GlUpload::compressed : GlUpload::none,
              GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG};
    case PixelFormat::Pvrtc4Rgb:
      return {context.hasPvrtc() ? GlUpload::compressed : GlUpload::none, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG};
    case PixelFormat::Pvrtc4Rgba:
      return {context.hasPvrtc() ? GlUpload::compressed : GlUpload::none,
              GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG};
    default:
      return {};
  }
}

bool isS3tc(PixelFormat format) {
  const auto v = static_cast<std::int32_t>(format);
  return v >= 34 && v <= 38;
}

// A DXT array decoded for a context that cannot sample S3TC. DXT2 and DXT4
// decode as DXT3 and DXT5, as GL would take them.
template <class T>
std::unique_ptr<T> decodedCopy(const T& texture, std::int64_t bytes) {
  auto copy = std::make_unique<T>();
  copy->name = texture.name;
  copy->nMipmaps = texture.nMipmaps;
  const auto v = static_cast<std::int32_t>(texture.format);
  copy->format = v == 35 || v == 37 ? static_cast<PixelFormat>(v + 1) : texture.format;
  if constexpr (std::is_same_v<T, PlaneTexture>) {
    copy->width = texture.width;
    copy->height = texture.height;
  } else {
    copy->size = texture.size;
  }
  // Working on a copy leaves the texture's own compressed pixels for contexts that do sample S3TC;
  // the caller's byte count covers the whole array, every level and face.
  copy->pixels = copy->allocate(bytes);
  std::memcpy(copy->pixels, texture.pixels, static_cast<std::size_t>(bytes));
  copy->decompress();
  return copy;
}

bool isPvrtc(PixelFormat format) {
  const auto v = static_cast<std::int32_t>(format);
  return v >= 40 && v <= 43;
}

// One level from `data` (`bytes` long in the array) to GL level `level`.
void uploadLevel(GLenum target, GLint level, const GlUpload& how, PixelFormat format, std::int32_t w,
                 std::int32_t h, const std::uint8_t* data, std::int64_t bytes) {
  if (how.kind == GlUpload::plain) {
    if (how.alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, how.alignment);
    glTexImage2D(target, level, static_cast<GLint>(how.internalFormat), w, h, 0, how.format, GL_UNSIGNED_BYTE,
                 data);
    if (how.alignment != 4) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return;
  }
  // GL wants whole PVRTC blocks of a minimum size that small levels do not
  // hold in the array: those get a zero-filled copy.
  const std::int64_t glBytes = isPvrtc(format) ? std::max(bytes, pvrtcGlSize(format, w, h)) : bytes;
  // Levels GL takes as they are go up straight from the array, without a copy.
  if (glBytes == bytes) {
    glCompressedTexImage2D(target, level, how.internalFormat, w, h, 0, static_cast<GLsizei>(bytes), data);
    return;
  }
  std::unique_ptr<std::uint8_t[]> padded(new std::uint8_t[static_cast<std::size_t>(glBytes)]());
  std::memcpy(padded.get(), data, static_cast<std::size_t>(bytes));
  glCompressedTexImage2D(target, level, how.internalFormat, w, h, 0, static_cast<GLsizei>(glBytes),
                         padded.get());
}

// Pixels freed after an earlier upload, read again from the texture's file
// for a context that needs them once more (a GUI lets go of its textures at
// a game-state change and uploads them again). Only a file of the same
// shape stands in; false leaves the texture as it was.
bool reloadPixels(PlaneTexture& texture) {
  const PureString& path = texture.pixelSource.length > 0 ? texture.pixelSource : texture.name;
  // Tried only with no pixels in memory, a non-empty path, a file system and eexists giving 0 for
  // the path.
  if (texture.pixels != nullptr || path.length == 0 || fileSystem == nullptr || fileSystem->eexists(path) != 0)
    return false;
  const SharedPointer<Texture> loaded(BitmapLoader::sloadTexture(path, nullptr, nullptr));
  auto* plane = dynamic_cast<PlaneTexture*>(loaded.get());
  if (plane == nullptr || plane->pixels == nullptr || plane->width != texture.width ||
      plane->height != texture.height || plane->format != texture.format ||
      plane->nMipmaps != texture.nMipmaps)
    return false;
  // The pixels move to the texture and the loaded texture's pointer is nulled, so its destructor,
  // which frees pixels, leaves them alone.
  texture.pixels = plane->pixels;
  plane->pixels = nullptr;
  return true;
}

// The opaque middle of each of the first `levels` levels of the array as
// GL was given it (`from`: the texture or its decoded copy); none known when
// a level's format is not looked into.
void recordOpaqueMiddles(PlaneTexture& texture, const PlaneTexture& from, std::int32_t levels) {
  // Cleared first so a texture never keeps middles of earlier pixels; a level that cannot be
  // looked into empties the list again, so it is either complete for the levels asked or empty.
  texture.opaqueMiddles.removeAll();
  const std::uint8_t* level = from.pixels;
  for (std::int32_t i = 0; i < levels && level != nullptr; ++i) {
    // Edges halve per level but never fall below 1, as in upload's walk, so offsets match: an 8 x
    // 2 array has levels 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    const std::int32_t w = std::max(1, from.width >> i);
    const std::int32_t h = std::max(1, from.height >> i);
    TexelRect middle;
    if (!levelOpaqueRect(from.format, level, w, h, middle)) {
      texture.opaqueMiddles.removeAll();
      return;
    }
    texture.opaqueMiddles.add(middle);
    level += pixelLevelSizeInBytes(from.format, w, h);
  }
}

void uploadMissing(GLenum target) {
  glTexImage2D(target, 0, GL_RGBA, kMissingTextureEdge, kMissingTextureEdge, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               missingTexturePixels());
}

// The slot of a texture that is about to get GL objects on the context.
BitmapManager::Slot& slotOf(GraphicsContext& context, std::int32_t index) {
  if (index < 0) JY_FATAL("texture uploaded without a repository index");
  return context.bitmapManager().slot(index);
}

// The texture's GL name on the context: generated, bound, counted.
GLuint createName(GraphicsContext& context, Bitmap& bitmap, BitmapManager::Slot& slot, GLenum target) {
  // uploadedContexts counts the contexts holding a GL texture of the bitmap; removeBitmap and
  // destroyOn take it down again.
  ++bitmap.uploadedContexts;
  context.makeCurrent();
  GLuint name = 0;
  glGenTextures(1, &name);
  slot.glName = name;
  // 2D textures go through the context's binding cache on unit 0; other targets are bound directly
  // and the cache is dropped.
  if (target == GL_TEXTURE_2D) {
    context.bindTexture(0, name);
  } else {
    context.forgetTextureBindings();
    glBindTexture(target, name);
  }
  return name;
}

// A mipmap minification filter only for a full chain: a texture sampled with one while lacking
// levels is incomplete in GL ES.
void setFilters(GLenum target, bool mipmapped) {
  glTexParameterf(target, GL_TEXTURE_MIN_FILTER,
                  static_cast<GLfloat>(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
  glTexParameterf(target, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
}

void removeBitmap(GraphicsContext& context, Bitmap& bitmap) {
  // A texture whose entry was freed had its GL texture orphaned then.
  if (bitmap.index < 0 || bitmap.index >= context.bitmapManager().nBitmaps()) return;
  BitmapManager::Slot& slot = context.bitmapManager().slot(bitmap.index);
  if (slot.uploadCount <= 0) return;
  // Uploads are counted: after two uploads the first call only takes the count to 1, and the
  // second deletes the GL texture.
  if (--slot.uploadCount > 0) return;
  --bitmap.uploadedContexts;
  context.makeCurrent();
  GLuint name = slot.glName;
  // The context forgets the name before it is deleted, so its binding record never holds a deleted
  // texture.
  context.forgetTexture(name);
  glDeleteTextures(1, &name);
  slot.glName = 0;
}

}  // namespace

const std::uint8_t* missingTexturePixels() {
  // Built once, on the first call, as a function-local static and kept for the program's life: 4 x
  // 4-texel squares, magenta where x / 4 + y / 4 is even, opaque black elsewhere; texel (5, 2)
  // gives 1, black, and (5, 5) gives 2, magenta.
  static const auto* pixels = [] {
    auto* p = new std::uint8_t[kMissingTextureEdge * kMissingTextureEdge * 4];
    for (std::int32_t y = 0; y < kMissingTextureEdge; ++y) {
      for (std::int32_t x = 0; x < kMissingTextureEdge; ++x) {
        std::uint8_t* texel = p + (y * kMissingTextureEdge + x) * 4;
        const bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
        texel[0] = magenta ? 0xFF : 0;
        texel[1] = 0;
        texel[2] = magenta ? 0xFF : 0;
        texel[3] = 0xFF;
      }
    }
    return p;
  }();
  return pixels;
}

// ---------------------------------------------------------------- Bitmap

std::uint8_t* Bitmap::allocate(std::int64_t bytes) const {
  // Checked before the cast to size_t, which would turn a negative size into a huge one.
  if (bytes < 0) JY_FATAL("negative pixel array size");
  if (allocator != nullptr)
    return static_cast<std::uint8_t*>(allocator->allocate(static_cast<std::size_t>(bytes)));
  return new std::uint8_t[static_cast<std::size_t>(bytes)];
}

void Bitmap::operator delete(Bitmap* bitmap, std::destroying_delete_t) {
  // Read before the destructor runs, since the member cannot be read afterwards; the storage then
  // goes back to that allocator, or to global delete when there is none.
  VMemoryAllocator_Raw* objects = bitmap->objectAllocator;
  bitmap->~Bitmap();
  if (objects != nullptr) {
    objects->free(bitmap);
  } else {
    ::operator delete(bitmap);
  }
}

void Bitmap::free(std::uint8_t* memory) const {
  // Mirrors allocate(): memory must go back to the allocator that gave it, so allocator must not
  // change while a pixel array is held.
  if (allocator != nullptr) {
    allocator->free(memory);
  } else {
    delete[] memory;
  }
}

// ---------------------------------------------------------------- PlaneTexture

PlaneTexture::PlaneTexture() : Texture(GL_TEXTURE_2D) {}

PlaneTexture::~PlaneTexture() { free(pixels); }

std::uint8_t* PlaneTexture::createPixels(std::int32_t newWidth, std::int32_t newHeight, PixelFormat newFormat,
                                         std::int32_t levels, std::int64_t bytes) {
  // A rejected shape, format, level count or too-small byte count returns null and leaves the
  // texture as it was.
  if (newWidth < 1 || newHeight < 1 || newWidth > kMaxTextureEdge || newHeight > kMaxTextureEdge ||
      !isValidPixelFormat(newFormat) || levels < 0 || levels > fullMipChainLength(newWidth, newHeight)) {
    return nullptr;
  }
  // A scratch texture computes the size for the new shape without touching this one, so a failure
  // happens before the old pixels are freed.
  PlaneTexture probe;
  probe.width = newWidth;
  probe.height = newHeight;
  probe.format = newFormat;
  probe.nMipmaps = levels;
  const std::int64_t needed = probe.pixelsSizeInBytes();
  if (bytes != 0 && bytes < needed) return nullptr;
  freeFromMainMemory();
  width = newWidth;
  height = newHeight;
  format = newFormat;
  nMipmaps = levels;
  pixels = allocate(bytes != 0 ? bytes : needed);
  return pixels;
}

std::int64_t PlaneTexture::pixelsSizeInBytes() const {
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < nMipmaps; ++i) total += pixelLevelSizeInBytes(format, width >> i, height >> i);
  return total;
}

std::int64_t PlaneTexture::sizeInMainMemory() const { return pixels != nullptr ? pixelsSizeInBytes() : 0; }

void PlaneTexture::freeFromMainMemory() {
  free(pixels);
  pixels = nullptr;
}

void PlaneTexture::upload(GraphicsContext& context, bool freeAfterwards) {
  BitmapManager::Slot& slot = slotOf(context, index);
  // Only the first upload per context does GL work; later ones only raise the count.
  if (slot.uploadCount == 0) {
    if (pixels == nullptr && nMipmaps > 0) reloadPixels(*this);
    createName(context, *this, slot, GL_TEXTURE_2D);
    std::unique_ptr<PlaneTexture> decoded;
    if (isS3tc(format) && !context.hasS3tc() && pixels != nullptr)
      decoded = decodedCopy(*this, pixelsSizeInBytes());
    const PlaneTexture& from = decoded ? *decoded : *this;
    const GlUpload how = glUploadOf(context, from.format);
    if (nMipmaps > 0 && (how.kind == GlUpload::none || pixels == nullptr)) {
      // A format with no GL form here that is neither file-only, nor PVRTC, nor one with a block
      // size stops the program instead of showing as missing.
      if (how.kind == GlUpload::none && !fileOnlyFormat(format) && !isPvrtc(format) &&
          pixelFormatBlockBytes(format) == 0) {
        JY_FATAL("texture upload of a pixel format GL is never given");
      }
      if (how.kind == GlUpload::none) warnUndrawable(*this, format);
      opaqueTexels = false;
      opaqueMiddles.removeAll();
      bitmapRepository.noteMissing(name);
      setFilters(GL_TEXTURE_2D, false);
      uploadMissing(GL_TEXTURE_2D);
    } else {
      // Both edges must be powers of two and the chain complete: a 256 x 100 texture is never
      // mipmapped, whatever its level count.
      const bool mipmapped = nMipmaps >= 2 && isPowerOfTwo(width) && isPowerOfTwo(height) &&
                             nMipmaps >= fullMipChainLength(width, height);
      setFilters(GL_TEXTURE_2D, mipmapped);
      opaqueTexels = from.samplesOpaque();
      // GL ES 2.0 samples a non-power-of-two texture only with clamp-to-edge wrapping; repeat
      // would make it incomplete.
      if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      }
      if (context.hasAnisotropicFiltering()) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2);
      GLint maxSize = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
      maxSize = std::max(maxSize, 1);
      // skip counts the leading levels larger than GL allows: 4096 x 1024 with a maximum of 2048
      // gives skip 1, and level 1, 2048 x 512, becomes GL level 0.
      std::int32_t skip = 0;
      while (std::max(1, width >> skip) > maxSize || std::max(1, height >> skip) > maxSize) ++skip;
      const std::uint8_t* source = from.pixels;
      for (std::int32_t i = 0; i < nMipmaps; ++i) {
        const std::int32_t w = std::max(1, width >> i);
        const std::int32_t h = std::max(1, height >> i);
        // Sizes come from the uploaded format, the decoded one for a decoded copy, and source
        // moves past skipped levels as well, so each level reads its own bytes.
        const std::int64_t bytes = pixelLevelSizeInBytes(from.format, w, h);
        if (i >= skip) uploadLevel(GL_TEXTURE_2D, i - skip, how, from.format, w, h, source, bytes);
        source += bytes;
      }
      // Middles are kept only when GL's levels match the array's: every level when mipmapped, else
      // level 0 alone, and none when levels were skipped.
      recordOpaqueMiddles(*this, from, skip == 0 ? (mipmapped ? nMipmaps : 1) : 0);
    }
  }
  ++slot.uploadCount;
  // With the pixels freed, a first upload on another context has to read the file again through
  // reloadPixels.
  if (freeAfterwards && !keepPixels) freeFromMainMemory();
}

void PlaneTexture::removeFrom(GraphicsContext& context) { removeBitmap(context, *this); }

void PlaneTexture::createOn(GraphicsContext& context) {
  BitmapManager::Slot& slot = slotOf(context, index);
  GLenum glFormat = 0;
  GLenum type = GL_UNSIGNED_BYTE;
  // Only these three formats have an uncompressed GL form to allocate empty; the levels get no
  // data, their contents undefined until setMipmap writes them.
  switch (format) {
    case PixelFormat::L8:
      glFormat = GL_LUMINANCE;
      break;
    case PixelFormat::R4G4B4A4:
      glFormat = GL_RGBA;
      type = GL_UNSIGNED_SHORT_4_4_4_4;
      break;
    case PixelFormat::R8G8B8A8:
      glFormat = GL_RGBA;
      break;
    default:
      JY_FATAL("createOn: pixel format without an empty GL form");
  }
  if (slot.uploadCount == 0) createName(context, *this, slot, GL_TEXTURE_2D);
  // Set rather than raised: a texture created on a context counts one upload there however often
  // createOn runs.
  slot.uploadCount = 1;
  opaqueTexels = false;
  opaqueMiddles.removeAll();
  for (std::int32_t i = 0; i < nMipmaps; ++i) {
    glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(glFormat), std::max(1, width >> i),
                 std::max(1, height >> i), 0, glFormat, type, nullptr);
    if (format != PixelFormat::L8) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
  }
}

void PlaneTexture::setMipmap(GraphicsContext& context, std::int32_t level, const std::uint8_t* data) {
  if (level < 0 || level >= std::max(1, nMipmaps)) JY_FATAL("setMipmap: no such level");
  const std::uint32_t glName = context.bitmapManager().glName(index);
  if (glName == 0) JY_FATAL("setMipmap: the texture was not created on the context");
  context.makeCurrent();
  context.bindTexture(0, glName);
  const std::int32_t w = std::max(1, width >> level);
  const std::int32_t h = std::max(1, height >> level);
  opaqueTexels = false;
  opaqueMiddles.removeAll();
  // R8G8B8A8 redefines the whole level; R4G4B4A4 writes into the storage createOn made, with
  // matching format and size.
  if (format == PixelFormat::R8G8B8A8) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  } else if (format == PixelFormat::R4G4B4A4) {
    // Rows of 16-bit texels follow each other without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  } else {
    JY_FATAL("setMipmap: pixel format not replaceable");
  }
}

void PlaneTexture::destroyOn(GraphicsContext& context) {
  BitmapManager::Slot& slot = slotOf(context, index);
  // Drops the count to 0 without a GL call: unlike removeBitmap it neither deletes the GL texture
  // nor clears the slot's name.
  if (slot.uploadCount == 0) return;
  slot.uploadCount = 0;
  --uploadedContexts;
}

bool PlaneTexture::hasAlphaChannel() const {
  return isValidPixelFormat(format) && hasAlphaChannelTable[static_cast<std::int32_t>(format)] != 0;
}

// ---------------------------------------------------------------- CubeTexture

CubeTexture::CubeTexture() : Texture(GL_TEXTURE_CUBE_MAP) {}

CubeTexture::~CubeTexture() { free(pixels); }

std::uint8_t* CubeTexture::createPixels(std::int32_t edge, PixelFormat newFormat, std::int32_t levels,
                                        std::int64_t bytes) {
  if (edge < 1 || edge > kMaxTextureEdge || !isValidPixelFormat(newFormat) || levels < 0 ||
      levels > fullMipChainLength(edge, edge)) {
    return nullptr;
  }
  CubeTexture probe;
  probe.size = edge;
  probe.format = newFormat;
  probe.nMipmaps = levels;
  const std::int64_t needed = 6 * probe.pixelsSizeInBytes_face();
  if (bytes != 0 && bytes < needed) return nullptr;
  freeFromMainMemory();
  size = edge;
  format = newFormat;
  nMipmaps = levels;
  pixels = allocate(bytes != 0 ? bytes : needed);
  return pixels;
}

std::int64_t CubeTexture::pixelsSizeInBytes_face(std::int32_t level) const {
  return pixelLevelSizeInBytes(format, size >> level, size >> level);
}

std::int64_t CubeTexture::pixelsSizeInBytes_face() const {
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < nMipmaps; ++i) total += pixelsSizeInBytes_face(i);
  return total;
}

std::int64_t CubeTexture::sizeInMainMemory() const {
  return pixels != nullptr ? 6 * pixelsSizeInBytes_face() : 0;
}

void CubeTexture::freeFromMainMemory() {
  free(pixels);
  pixels = nullptr;
}

void CubeTexture::upload(GraphicsContext& context, bool freeAfterwards) {
  BitmapManager::Slot& slot = slotOf(context, index);
  if (slot.uploadCount == 0) {
    createName(context, *this, slot, GL_TEXTURE_CUBE_MAP);
    // Same rule as for a plane texture; a cube's faces are square, so one edge is tested.
    setFilters(GL_TEXTURE_CUBE_MAP,
               nMipmaps >= 2 && isPowerOfTwo(size) && nMipmaps >= fullMipChainLength(size, size));
    // Only DXT and 4-bit PVRTC go to a cube map; other formats leave it empty.
    const auto v = static_cast<std::int32_t>(format);
    std::unique_ptr<CubeTexture> decoded;
    if (isS3tc(format) && !context.hasS3tc() && pixels != nullptr) {
      decoded = decodedCopy(*this, 6 * pixelsSizeInBytes_face());
    }
    const CubeTexture& from = decoded ? *decoded : *this;
    GlUpload how = glUploadOf(context, from.format);
    // Tested on the stored format, before decoding, so a decoded S3TC cube still uploads.
    if (!(v >= 34 && v <= 38) && v != 42 && v != 43) how.kind = GlUpload::none;
    if (how.kind == GlUpload::none && nMipmaps > 0) warnUndrawable(*this, format);
    // With no usable form or no pixels the cube keeps its name and filters but gets no images, and
    // the count still rises; cube pixels are not read again from file.
    if (how.kind != GlUpload::none && pixels != nullptr) {
      const std::int64_t faceBytes = from.pixelsSizeInBytes_face();
      for (std::int32_t k = 0; k < 6; ++k) {
        const std::uint8_t* source = from.pixels + k * faceBytes;
        for (std::int32_t i = 0; i < nMipmaps; ++i) {
          const std::int32_t e = std::max(1, size >> i);
          const std::int64_t bytes = from.pixelsSizeInBytes_face(i);
          // GL's six face targets are consecutive, +X, -X, +Y, -Y, +Z, -Z, so the array's faces go
          // up in that order.
          uploadLevel(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + k), i, how, from.format, e, e,
                      source, bytes);
          source += bytes;
        }
      }
    }
  }
  ++slot.uploadCount;
  if (freeAfterwards && !keepPixels) freeFromMainMemory();
}

void CubeTexture::removeFrom(GraphicsContext& context) { removeBitmap(context, *this); }

bool CubeTexture::hasAlphaChannel() const {
  return isValidPixelFormat(format) && hasAlphaChannelTable[static_cast<std::int32_t>(format)] != 0;
}

}  // namespace Jy
