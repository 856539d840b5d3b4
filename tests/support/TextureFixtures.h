#pragma once

#include <cstdint>
#include <cstring>

#include "jy/core/MemoryAllocator.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Texture.h"

namespace JyTest {

// Gives the texture one level of w x h pixels copied from `data`; false when
// the size or format is refused.
inline bool fillPixels(Jy::PlaneTexture& texture, std::int32_t w, std::int32_t h, Jy::PixelFormat format,
                       const void* data) {
  if (texture.createPixels(w, h, format, 1) == nullptr) return false;
  std::memcpy(texture.pixels, data, static_cast<std::size_t>(texture.pixelsSizeInBytes()));
  return true;
}

// The texture's GL name on the context, 0 when none.
inline std::uint32_t glNameOn(Jy::GraphicsContext& context, const Jy::Bitmap& texture) {
  return context.bitmapManager().glName(texture.index);
}

// Names a ready texture and puts it into the repository, the managers grown.
inline std::int32_t addNamed(const char* name, Jy::Texture& texture) {
  texture.name = name;
  return Jy::bitmapRepository.add(texture, true);
}

// Hands out heap blocks and counts them.
class CountingAllocator : public Jy::VMemoryAllocator_Raw {
 public:
  void* allocate(std::size_t bytes) override {
    ++allocated;
    return ::operator new(bytes);
  }
  void free(void* memory) override {
    if (memory == nullptr) return;
    ++freed;
    ::operator delete(memory);
  }
  int allocated = 0;
  int freed = 0;
};

}  // namespace JyTest
