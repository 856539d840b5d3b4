#pragma once

#include <cstdint>

#include "jy/core/String.h"

namespace Jy {

class InputStream;
class Texture;
class VMemoryAllocator_Raw;

// A reader of one texture file format. Each loader is one global object that
// enters the list at static initialisation, ordered by priority (higher
// first; among equals the later one first). A texture is loaded by the first
// loader that recognises the stream.
class BitmapLoader {
 public:
  BitmapLoader(const PureString& loaderName, std::int32_t loaderPriority);
  virtual ~BitmapLoader();
  BitmapLoader(const BitmapLoader&) = delete;
  BitmapLoader& operator=(const BitmapLoader&) = delete;

  // Whether the stream starts with this loader's format; the position stays.
  virtual bool canLoad(InputStream& stream) = 0;
  // A new texture from the stream's position, pixels in main memory (from
  // `pixels`, kept as its allocator) and not uploaded; the object from
  // `objects`. Null when the data is not a valid file. Null allocators mean
  // the heap.
  virtual Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objects,
                               VMemoryAllocator_Raw* pixels) = 0;
  // Reads the file again into an existing texture.
  virtual bool reloadTexture(InputStream& stream, Texture& texture) = 0;

  // The first loader that accepts the stream loads it; null when none
  // accepts it or its load fails. The name stays empty.
  static Texture* sloadTexture(InputStream& stream, VMemoryAllocator_Raw* objects,
                               VMemoryAllocator_Raw* pixels);
  // Opens the path through the file system (null when it cannot) and loads
  // it as above; the texture is named after the path.
  static Texture* sloadTexture(const PureString& path, VMemoryAllocator_Raw* objects,
                               VMemoryAllocator_Raw* pixels);

  // Reads `count` bytes of a pixel array, however many; false when the
  // stream ends first.
  static bool readArray(InputStream& stream, std::uint8_t* destination, std::int64_t count);

  // The list, first loader first.
  static BitmapLoader* first() { return m_loaders; }
  BitmapLoader* nextLoader() const { return next_; }

  ConstString name;
  std::int32_t priority;

 private:
  static BitmapLoader* m_loaders;
  static BitmapLoader* m_last;
  BitmapLoader* previous_ = nullptr;
  BitmapLoader* next_ = nullptr;
};

// The engine texture file (.jyt): one plane or cube texture with all its
// levels in the texture's own pixel layout.
class BitmapLoader_Jy final : public BitmapLoader {
 public:
  BitmapLoader_Jy();
  bool canLoad(InputStream& stream) override;
  Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objects,
                       VMemoryAllocator_Raw* pixels) override;
  // Plane files only.
  bool reloadTexture(InputStream& stream, Texture& texture) override;
};

// DirectDraw Surface files: DXT1-5 and 32-bit BGRA planes and cube maps.
class BitmapLoader_Dds final : public BitmapLoader {
 public:
  BitmapLoader_Dds();
  bool canLoad(InputStream& stream) override;
  // The texture comes from the heap, whatever the allocators.
  Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objects,
                       VMemoryAllocator_Raw* pixels) override;
  // Not supported: false.
  bool reloadTexture(InputStream& stream, Texture& texture) override;
};

// Truevision TGA files: true-colour images of 24 or 32 bits, raw or
// run-length encoded.
class BitmapLoader_Tga final : public BitmapLoader {
 public:
  BitmapLoader_Tga();
  bool canLoad(InputStream& stream) override;
  // The texture comes from the heap, whatever the allocators.
  Texture* loadTexture(InputStream& stream, VMemoryAllocator_Raw* objects,
                       VMemoryAllocator_Raw* pixels) override;
  // Not supported: false.
  bool reloadTexture(InputStream& stream, Texture& texture) override;
};

extern BitmapLoader_Jy bitmapLoader_jy;
extern BitmapLoader_Dds bitmapLoader_dds;
extern BitmapLoader_Tga bitmapLoader_tga;

namespace ForceLink {
// Naming one keeps the loader's unit, and so its registration, in a program.
extern const std::uint8_t bitmapLoader_jy;
extern const std::uint8_t bitmapLoader_dds;
extern const std::uint8_t bitmapLoader_tga;
}  // namespace ForceLink

}  // namespace Jy
