#pragma once

#include <cstdint>
#include <new>

#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/GraphicsResource.h"
#include "jy/render/PixelFormat.h"

namespace Jy {

class BufferedOutputStream;
class Log;
class VMemoryAllocator_Raw;

extern Log log_bitmap;

// Base of every texture: its place in the texture repository (which is also
// its slot in every context's bitmap manager), its name and where its pixel
// array comes from.
class Bitmap : public GraphicsResource, public VSharedObject {
 public:
  Bitmap() = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() override = default;

  // From the allocator, or the heap without one.
  std::uint8_t* allocate(std::int64_t bytes) const;
  void free(std::uint8_t* memory) const;

  virtual std::int64_t sizeInMainMemory() const = 0;

  // The repository index; -1 while the bitmap has none.
  std::int32_t index = -1;
  // Normally the path it was loaded from; empty when made in code.
  String name;
  VMemoryAllocator_Raw* allocator = nullptr;  // not owned, for the pixel array
  // Where the object itself lives; null for the heap. Every delete of a
  // bitmap gives its memory back there.
  VMemoryAllocator_Raw* objectAllocator = nullptr;
  void operator delete(Bitmap* bitmap, std::destroying_delete_t);
};

// A texture: what its binders bind it to, and its export.
class Texture : public Bitmap {
 public:
  explicit Texture(std::uint32_t textureTarget) : target(textureTarget) {}

  virtual bool hasAlphaChannel() const = 0;
  // Appends the complete engine texture file. A format the file cannot carry
  // is a fatal stop.
  virtual void saveJyt(BufferedOutputStream& out) const = 0;

  std::uint32_t target;  // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
};

// The largest edge any texture may have, and the file readers' limit.
inline constexpr std::int32_t kMaxTextureEdge = 16384;

// A 2-D texture: one pixel array of all its mip levels, largest first, each
// level's rows top to bottom (blocks row by row for block formats).
class PlaneTexture : public Texture {
 public:
  PlaneTexture();
  ~PlaneTexture() override;

  // Sets size, format and level count and allocates the array (`bytes`, or
  // pixelsSizeInBytes() when 0). Null, with nothing changed, for an edge
  // outside 1..kMaxTextureEdge, an invalid format, a level count below 0 or
  // above the full chain, or a byte size short of the levels. An array held
  // before is freed first.
  std::uint8_t* createPixels(std::int32_t newWidth, std::int32_t newHeight, PixelFormat newFormat,
                             std::int32_t levels, std::int64_t bytes = 0);
  std::int64_t pixelsSizeInBytes() const;
  std::int64_t sizeInMainMemory() const override;
  void freeFromMainMemory() override;

  // First upload to a context creates the GL texture; every upload counts
  // one holder there. The flag frees the pixels afterwards.
  void upload(GraphicsContext& context, bool freeAfterwards) override;
  // One holder less; the last one deletes the GL texture.
  void removeFrom(GraphicsContext& context) override;
  // An empty GL texture of the size, format (L8, R4G4B4A4, R8G8B8A8) and
  // level count, filled later by setMipmap or drawn into.
  void createOn(GraphicsContext& context);
  void setMipmap(GraphicsContext& context, std::int32_t level, const std::uint8_t* data);
  // Forgets the GL texture on the context without a GL call (its context
  // has gone).
  void destroyOn(GraphicsContext& context);

  bool hasAlphaChannel() const override;
  void saveJyt(BufferedOutputStream& out) const override;

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t nMipmaps = 0;
  PixelFormat format = PixelFormat::None;
  std::uint8_t* pixels = nullptr;
};

// Six square faces in GL order (+X, -X, +Y, -Y, +Z, -Z), each all its levels.
class CubeTexture : public Texture {
 public:
  CubeTexture();
  ~CubeTexture() override;

  // As PlaneTexture::createPixels; 0 bytes means six faces.
  std::uint8_t* createPixels(std::int32_t edge, PixelFormat newFormat, std::int32_t levels,
                             std::int64_t bytes = 0);
  std::int64_t pixelsSizeInBytes_face() const;
  std::int64_t pixelsSizeInBytes_face(std::int32_t level) const;
  std::int64_t sizeInMainMemory() const override;
  void freeFromMainMemory() override;

  void upload(GraphicsContext& context, bool freeAfterwards) override;
  void removeFrom(GraphicsContext& context) override;

  bool hasAlphaChannel() const override;
  void saveJyt(BufferedOutputStream& out) const override;

  std::int32_t size = 0;
  std::int32_t nMipmaps = 0;
  PixelFormat format = PixelFormat::None;
  std::uint8_t* pixels = nullptr;
};

using TexturePtr = SharedPointer<Texture>;

// The stand-in shown for a texture that could not be loaded or cannot be
// drawn here: 16 x 16 RGBA, magenta and black squares of 4 x 4.
inline constexpr std::int32_t kMissingTextureEdge = 16;
const std::uint8_t* missingTexturePixels();

}  // namespace Jy
