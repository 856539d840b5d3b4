#pragma once

#include <cstdint>
#include <new>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/GraphicsResource.h"
#include "jy/render/OpaqueMiddle.h"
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
  // The file its pixels are read again from once an upload freed them,
  // when that is not `name` (registered under a name of its own); empty
  // reads `name`.
  String pixelSource;
  // No file holds the pixels (they were read from memory): uploads keep
  // them, for nothing could read them again.
  bool keepPixels = false;
  VMemoryAllocator_Raw* allocator = nullptr;  // not owned, for the pixel array
  // Where the object itself lives; null for the heap. Every delete of a
  // bitmap gives its memory back there.
  VMemoryAllocator_Raw* objectAllocator = nullptr;
  void operator delete(Bitmap* bitmap, std::destroying_delete_t);
};

// What the texture tools tell whoever prepares texture files: one text the
// messages are appended to.
struct ExporterMessages {
  void append(const PureString& line) { text += line; }
  template <class... V>
  requires(sizeof...(V) > 0) void append(const PureString& pattern, const V&... values) {
    String line;
    line.format(pattern, values...);
    text += line;
  }
  String text;
};

// A texture: what its binders bind it to, the tools that rewrite its pixel
// array in main memory (never touching GL), and its export.
class Texture : public Bitmap {
 public:
  // The targets of a platform conversion.
  enum Platform : std::int32_t { Xbox360 = 1, Generic = 2, Psp2 = 4, Etc1Device = 5, Ctr = 6, Cafe = 9 };

  struct ConvertParameters {
    std::int32_t platform = Generic;
    bool invertRed = false;          // CTR: R8G8B8 stored with red inverted
    bool dxtFirst = false;           // compressToDxt first
    bool nativeCompression = false;  // the target's own compressor (ETC1)
    bool pvrtcFirst = false;         // compressWithPvrtexLib(Pvrtc4Rgb) first
    std::int32_t passedOn = 0;       // copied, not used by the conversion
  };

  explicit Texture(std::uint32_t textureTarget) : target(textureTarget) {}

  // Keeps level 0 only.
  virtual bool dropBottomMipmaps(ExporterMessages& messages) = 0;
  // Drops the n largest levels; n stays below the level count.
  virtual void dropTopMipmap(std::int32_t n) = 0;
  virtual void dropTopMipmapIfPossible(std::int32_t n) = 0;
  // Completes the chain down to 1 x 1 by box filtering level 0.
  virtual bool generateMissingMipmaps(ExporterMessages& messages) = 0;
  // Tints level i red, green or blue by i mod 3.
  virtual void tintMipmaps() = 0;
  // R8G8B8A8 to L8A8 only.
  virtual void convertTo(PixelFormat newFormat) = 0;
  // Block and console forms to their plain pixel formats.
  virtual void decompress() = 0;
  virtual void compressToDxt() = 0;
  // No PVRTC or ETC1 compressor is built in: true only when nothing needs
  // compressing, otherwise a message and false.
  virtual bool compressWithPvrtexLib(PixelFormat newFormat, ExporterMessages& messages) = 0;
  virtual bool hasAlphaChannel() const = 0;
  // Callers check hasAlphaChannel first.
  virtual bool isAlphaChannelFullyOpaque() const = 0;
  virtual void removeAlphaChannel() = 0;
  // To or from the form a target platform keeps textures in; size problems
  // are messages and false, with the texture unchanged.
  virtual bool convertTo(const ConvertParameters& parameters, ExporterMessages& messages) = 0;
  // Appends the complete engine texture file. A format the file cannot carry
  // is a fatal stop.
  virtual void saveJyt(BufferedOutputStream& out) const = 0;

  std::uint32_t target;  // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
  // Whether GL samples alpha 1 from every texel, as the texture was last
  // uploaded from its pixels; false when not known (drawn on the GPU, the
  // missing-texture pattern, a format not looked into). A draw that blends
  // by the source alpha gives the same pixels without blending over it.
  bool opaqueTexels = false;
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
  // Appends a DDS file of a DXT1, DXT3 or DXT5 texture (or their Xbox 360
  // forms, written in the standard byte order); other formats are a fatal
  // stop.
  void saveDds(BufferedOutputStream& out) const;

  bool dropBottomMipmaps(ExporterMessages& messages) override;
  void dropTopMipmap(std::int32_t n) override;
  void dropTopMipmapIfPossible(std::int32_t n) override;
  bool generateMissingMipmaps(ExporterMessages& messages) override;
  void tintMipmaps() override;
  void convertTo(PixelFormat newFormat) override;
  void decompress() override;
  void compressToDxt() override;
  bool compressWithPvrtexLib(PixelFormat newFormat, ExporterMessages& messages) override;
  bool isAlphaChannelFullyOpaque() const override;
  // Whether GL, given the pixel array, samples alpha 1 everywhere: RGB, or
  // RGBA with every alpha 255 on every level. False without pixels and for
  // every other format.
  bool samplesOpaque() const;
  void removeAlphaChannel() override;
  bool convertTo(const ConvertParameters& parameters, ExporterMessages& messages) override;

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t nMipmaps = 0;
  PixelFormat format = PixelFormat::None;
  std::uint8_t* pixels = nullptr;
  // One entry per level GL may sample (the first only without a mip
  // filter): the largest rectangle of that level's texels GL samples alpha
  // 1 from, as the texture was last uploaded from its pixels. Empty when
  // not known (as for opaqueTexels), or when GL was given fewer levels than
  // the array holds.
  DynamicArray<TexelRect> opaqueMiddles;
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

  bool dropBottomMipmaps(ExporterMessages& messages) override;
  void dropTopMipmap(std::int32_t n) override;
  void dropTopMipmapIfPossible(std::int32_t n) override;
  bool generateMissingMipmaps(ExporterMessages& messages) override;
  void tintMipmaps() override;
  void convertTo(PixelFormat newFormat) override;
  void decompress() override;
  void compressToDxt() override;
  bool compressWithPvrtexLib(PixelFormat newFormat, ExporterMessages& messages) override;
  bool isAlphaChannelFullyOpaque() const override;
  void removeAlphaChannel() override;
  bool convertTo(const ConvertParameters& parameters, ExporterMessages& messages) override;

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

// Box filters for 3- and 4-byte pixels: each destination pixel is the
// rounded mean of a 2^log2x x 2^log2y box of the source, every byte on its
// own. The destination has max(1, width >> log2x) x max(1, height >> log2y)
// pixels.
void scaleDown_log_rgb888(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                          std::int32_t sourcePitch, std::uint8_t* destination, std::int32_t destinationPitch,
                          std::int32_t log2x, std::int32_t log2y);
void scaleDown_log_rgba8888(const std::uint8_t* source, std::int32_t width, std::int32_t height,
                            std::int32_t sourcePitch, std::uint8_t* destination,
                            std::int32_t destinationPitch, std::int32_t log2x, std::int32_t log2y);

}  // namespace Jy
